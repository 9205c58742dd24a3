// libFuzzer target: the Tiled map loader.
#include "LoaderFuzz.hpp"

#ifndef RR_FUZZ_CONTENT_DIR
#define RR_FUZZ_CONTENT_DIR "content"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TiledMap(fuzz::ProcessEngine("tiled_map", RR_FUZZ_CONTENT_DIR), data, size);
    return 0;
}

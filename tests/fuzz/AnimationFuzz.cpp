// libFuzzer target: the animation loaders.
#include "LoaderFuzz.hpp"

#ifndef RR_FUZZ_CONTENT_DIR
// Used when the build defines no path; being relative, it resolves against the working directory.
#define RR_FUZZ_CONTENT_DIR "content"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Animation(fuzz::ProcessEngine("animation", RR_FUZZ_CONTENT_DIR), data, size);
    return 0;
}

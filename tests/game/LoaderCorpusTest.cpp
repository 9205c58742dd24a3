#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/LoaderFuzz.hpp"
#include "GameFixture.hpp"

namespace {

struct Target {
    const char* name;  // its corpus folder under tests/fuzz
    void (*run)(engine::Engine&, const uint8_t*, size_t);
};

class LoaderCorpusTest : public GameFixture, public ::testing::WithParamInterface<Target> {};

// Every saved input of a loader's fuzz target, seeds and past findings, loads or is rejected
// with a content error; nothing else escapes.
TEST_P(LoaderCorpusTest, EveryCorpusInputLoadsOrIsRejected) {
    game::PrepareBattleEngine(*engine);
    const auto folder =
        std::filesystem::path(RR_TEST_CONTENT_DIR) / ".." / "tests" / "fuzz" / GetParam().name;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(
            GetParam().run(*engine, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Targets, LoaderCorpusTest,
                         ::testing::Values(Target{"tiled_map", fuzz::TiledMap},
                                           Target{"template", fuzz::Template},
                                           Target{"animation", fuzz::Animation}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

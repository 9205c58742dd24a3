#include <cmath>
#include <cstdint>

#include "Rampart.hpp"

namespace {

struct WindowRun {
    int status = -1;
    std::string output;
};

// The window under Xvfb for `seconds`, with `env` set (SDL's audio driver and its settings).
WindowRun RunWindow(const std::filesystem::path& dir, const std::string& env, int seconds) {
    const auto out = dir / "window.txt";
    // Leak checks off for this one process, as in the window's own scenario: the system's X and GL
    // libraries keep allocations past exit.
    const std::string cmd =
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") + env +
        " timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' '" + RR_RAMPART_BIN +
        "' --data-dir '" + (dir / "data").string() + "' --exit-after " + std::to_string(seconds) +
        " >'" + out.string() + "' 2>&1";
    WindowRun r;
    r.status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    r.output = s.str();
    return r;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// SDL's disk driver writes what the device would play to a file: nothing until the level has
// loaded, then the level's music, and the mix never clips.
TEST_F(ScenarioTest, WindowPlaysTheLevelMusicThroughTheMixer) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto raw = dir / "device.raw";
    // The driver paces itself to real time; the level loads after about seven seconds.
    const auto r =
        RunWindow(dir, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'", 20);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "No sound"), 0) << r.output;
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> pcm;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) pcm.push_back(s);
    constexpr size_t kSecond = 44100 * 2;  // stereo frames
    ASSERT_GT(pcm.size(), 10 * kSecond) << "the device ran for the whole session";
    auto rmsDb = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(pcm[i]) * pcm[i];
        return 20 * std::log10(std::sqrt(sum / double(to - from)) / 32768 + 1e-9);
    };
    const size_t end = pcm.size();
    EXPECT_LT(rmsDb(0, 3 * kSecond), -90) << "silent while the boot scene loads the level";
    double loudest = -200;
    for (size_t at = 3 * kSecond; at + kSecond <= end; at += kSecond)
        loudest = std::max(loudest, rmsDb(at, at + kSecond));
    EXPECT_GT(loudest, -30) << "the level's music plays";
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767) << "clipped";
}

TEST_F(ScenarioTest, WindowWithoutAnAudioDeviceSaysSoOnceAndRunsSilent) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto r = RunWindow(dir, "SDL_AUDIODRIVER=no-such-driver", 2);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "the game runs silent"), 1) << r.output;
}

}  // namespace

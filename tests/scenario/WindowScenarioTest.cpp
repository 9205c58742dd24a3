#include <cstdint>
#include <sstream>

#include "Rampart.hpp"

namespace {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// The 32-bit bitmaps the window writes.
bool ReadBmp(const std::filesystem::path& file, Bitmap& out) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    const uint32_t offset = u32(10);
    out.width = int(int32_t(u32(18)));
    const int h = int(int32_t(u32(22)));
    const int bpp = b[28] | b[29] << 8;
    if (bpp != 32 || out.width <= 0 || h == 0) return false;
    out.height = std::abs(h);
    if (b.size() < offset + size_t(out.width) * out.height * 4) return false;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int row =
                h > 0 ? out.height - 1 - y : y;  // bottom-up unless the height is negative
            out.pixels[size_t(y) * out.width + x] = u32(offset + (size_t(row) * out.width + x) * 4);
        }
    return true;
}

TEST_F(ScenarioTest, WindowOpensUnderXvfbAndDrawsTheLevel) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto shot = dir / "shot.bmp";
    // The new-equipment panel of a first start would cover the field.
    Run("setpref first_open_level_0 string 1\nquit\n");
    // Leak checks off for this one process only: the system's X, D-Bus and GL libraries behind the
    // window keep allocations past exit (some from modules already unloaded, so they cannot be
    // suppressed by name). Memory errors are still caught, and our own code's leaks are checked by
    // every headless scenario.
    const std::string cmd =
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
        "timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' '" + RR_RAMPART_BIN + "' --data-dir '" +
        data().string() + "' --exit-after 9 --screenshot '" + shot.string() + "' >'" +
        (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Bitmap bmp;
    ASSERT_TRUE(ReadBmp(shot, bmp));
    EXPECT_EQ(bmp.width, 540);
    EXPECT_EQ(bmp.height, 960);
    // The gold counter's yellow text in the top bar, on the dark battlefield background.
    int yellow = 0, background = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const uint32_t p = bmp.pixels[size_t(y) * bmp.width + x];
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (y < 80 && r > 200 && g > 170 && b < 140) ++yellow;
            if (r == 24 && g == 30 && b == 38) ++background;
        }
    EXPECT_GT(yellow, 20) << "the gold counter is drawn";
    EXPECT_GT(background, bmp.width * bmp.height / 4) << "the world is drawn behind the interface";
}

}  // namespace

namespace {

// Content that asks for a picture the atlas does not hold stops the window's start with one line
// naming the picture and who asks for it, before a frame is drawn.
TEST_F(ScenarioTest, AWindowStartWithAPictureNoAtlasHoldsFailsNamingIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto content = CopyContent();
    const auto file = content / "templates/Arrow.json";
    nlohmann::json arrow = nlohmann::json::parse(std::ifstream(file));
    std::function<void(nlohmann::json&)> rename = [&](nlohmann::json& node) {
        if (node.is_object()) {
            if (node.contains("sprite") && node["sprite"] == "arrow")
                node["sprite"] = "no_such_arrow";
            for (auto& [k, v] : node.items()) rename(v);
        } else if (node.is_array()) {
            for (auto& v : node) rename(v);
        }
    };
    rename(arrow);
    std::ofstream(file) << arrow.dump(1);
    const auto out = dir / "out.txt";
    const std::string cmd =
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
        "timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' '" + RR_RAMPART_BIN + "' --data-dir '" +
        data().string() + "' --content-dir '" + content.string() + "' --exit-after 5 >'" +
        out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    const std::string said = text.str();
    // One error, listing each missing picture under it with the file and field that ask for it.
    const auto at = said.find("the pictures cannot be used");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("the pictures cannot be used", at + 1), std::string::npos) << said;
    EXPECT_NE(said.find("no_such_arrow (templates/Arrow.json: sprite)", at), std::string::npos)
        << said;
}

}  // namespace

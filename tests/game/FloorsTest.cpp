/*
 * Scans the source files under game and fails if one includes a header from a higher floor. A
 * file's floor is its first directory, and its place in kFloors gives the rank.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The game's floors, bottom first: a file may include its own floor and those below it.
const std::vector<std::string> kFloors = {"foundation", "services",  "equipment", "battle",
                                          "commander",  "buildings", "meta",      "tutors"};

// The result is a rank from 0 at the bottom, or -1 for a name that is not a floor.
int FloorOf(const std::string& name) {
    for (size_t i = 0; i < kFloors.size(); ++i)
        if (kFloors[i] == name) return int(i);
    return -1;
}

TEST(FloorsTest, NoIncludeInTheGameClimbsToAHigherFloor) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(RR_TEST_SOURCE_DIR) / "game";
    // Captures the first directory of a quoted include; one without a slash does not match.
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/)re");
    std::vector<std::string> climbs;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".hpp" && p.extension() != ".cpp") continue;
        const fs::path rel = fs::relative(p, game);
        // Files directly in game belong to no floor and are skipped.
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // top
        const std::string floor = rel.begin()->string();
        const int own = FloorOf(floor);
        ASSERT_GE(own, 0) << "game/" << floor << " is not a floor; add it to the order";
        ++files;
        std::ifstream in(p);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            // Includes such as "engine/..." give -1, which is never above own, so they pass.
            const int target = FloorOf(m[1]);
            if (target > own)
                climbs.push_back("game/" + rel.string() + ":" + std::to_string(lineNo) + ": " +
                                 floor + " includes " + m[1].str());
        }
    }
    // Keeps the test from passing merely because the scan found few or no files.
    EXPECT_GT(files, 50);
    std::string all;
    for (const auto& c : climbs) all += c + "\n";
    EXPECT_TRUE(climbs.empty()) << all;
}

}  // namespace

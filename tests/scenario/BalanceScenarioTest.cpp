#include <sstream>

#include "Rampart.hpp"

namespace {

// One row of the balance table.
struct Row {
    std::string level, strategy, won, time;
    int stall = 0;
};

std::vector<Row> Rows(const std::string& table) {
    std::vector<Row> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Level_", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream cellsIn(line.substr(1));
        for (std::string c; std::getline(cellsIn, c, '|');) {
            const auto a = c.find_first_not_of(' '), b = c.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : c.substr(a, b - a + 1));
        }
        if (cells.size() < 9) continue;
        rows.push_back({cells[0], cells[1], cells[2], cells[3], std::stoi(cells[8])});
    }
    return rows;
}

// Minutes of "m:ss (m:ss-m:ss)", the median.
double MedianMinutes(const std::string& time) {
    const auto colon = time.find(':');
    return std::stoi(time.substr(0, colon)) + std::stoi(time.substr(colon + 1, 2)) / 60.0;
}

// Every strategy wins every level and none stalls for two minutes; a greedy player takes Level_0
// in three to eight minutes, and each level longer than the one before: the curve a new player
// meets.
TEST_F(ScenarioTest, EveryStrategyWinsEveryLevelWithoutAStallOnARisingCurve) {
    const std::string cmd = std::string("'") + RR_RAMPART_BIN +
                            "' --balance --levels 3 --seeds 2 > '" + (dir / "table.md").string() +
                            "' 2> '" + (dir / "err.txt").string() + "'";
    const int code = std::system(cmd.c_str());
    std::ifstream in(dir / "table.md");
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code, 0) << table;
    const auto rows = Rows(table);
    ASSERT_EQ(rows.size(), 12u) << table;
    std::vector<double> greedy;
    for (const Row& r : rows) {
        EXPECT_EQ(r.won, "2/2") << r.level << " " << r.strategy << "\n" << table;
        EXPECT_LT(r.stall, 120) << r.level << " " << r.strategy << "\n" << table;
        if (r.strategy == "greedy") greedy.push_back(MedianMinutes(r.time));
    }
    ASSERT_EQ(greedy.size(), 3u) << table;
    EXPECT_GE(greedy[0], 3.0) << table;
    EXPECT_LE(greedy[0], 8.0) << table;
    EXPECT_GT(greedy[1], greedy[0]) << table;
    EXPECT_GT(greedy[2], greedy[1]) << table;
}

TEST_F(ScenarioTest, AnUnknownStrategyIsRefusedWithTheChoices) {
    const RunResult r = Run("", "--autoplay --strategy hoard");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("greedy, barracks, towers or single"), std::string::npos) << r.err;
}

}  // namespace

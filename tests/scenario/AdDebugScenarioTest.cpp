/*
 * Plays one scripted session that asks for a rewarded ad twice, first with ad debug on and then
 * with it off, and compares what the two requests left in the recorded SDK traffic. The script's
 * commands are answered in order, so a check finds its answer by the command's position, counted
 * from 0. Lines narrows a traffic answer to one SDK and, if wanted, to one operation.
 */
#include "Rampart.hpp"

namespace {

using nlohmann::json;

// An empty op matches whatever the sdk was asked, which lets the debug check below show that no
// ads call of any kind was made.
std::vector<json> Lines(const json& answer, const std::string& sdk, const std::string& op = "") {
    std::vector<json> out;
    for (const json& line : answer["traffic"])
        if (line["sdk"] == sdk && (op.empty() || line["op"] == op)) out.push_back(line);
    return out;
}

// The tester's debug switch grants a rewarded ad without asking the ad SDK; switched off, the
// same request shows a real ad with its revenue.
TEST_F(ScenarioTest, RewardedAdInDebugModeAndInNormalMode) {
    const auto r =
        Run("advance 2\n"
            "traffic\n"
            "ad debug on\n"
            "ad rewarded debug_check\n"
            "traffic\n"
            "ad debug off\n"
            "ad rewarded normal_check\n"
            "traffic\n"
            "pref count_show_ad\n"
            "ad debug maybe\n"
            "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Inserting a command into the script shifts the indexes of the answers after it, and this
    // count with them.
    ASSERT_EQ(r.answers.size(), 11u) << r.out;

    EXPECT_EQ(r.answers[2], json::parse(R"({"ok":true,"debug":true})"));
    EXPECT_EQ(r.answers[3]["result"], true);
    const json& debugTraffic = r.answers[4];
    const auto reported = Lines(debugTraffic, "appmetrica", "ReportEvent");
    ASSERT_EQ(reported.size(), 1u) << debugTraffic.dump();
    EXPECT_EQ(reported[0]["args"], json::parse(R"({"name":"video_ads_available",
                                                   "params":{"rewarded":""}})"));
    EXPECT_TRUE(Lines(debugTraffic, "ads").empty()) << "debug mode asks nothing of the ad SDK";
    EXPECT_DOUBLE_EQ(r.answers[3]["time"].get<double>(), r.answers[0]["time"].get<double>())
        << "the reward comes at once";

    EXPECT_EQ(r.answers[5], json::parse(R"({"ok":true,"debug":false})"));
    EXPECT_EQ(r.answers[6]["result"], true);
    EXPECT_GT(r.answers[6]["time"].get<double>(), r.answers[3]["time"].get<double>())
        << "a shown ad takes its time";
    const json& normalTraffic = r.answers[7];
    const auto shows = Lines(normalTraffic, "ads", "ShowRewardedAd");
    ASSERT_EQ(shows.size(), 1u) << normalTraffic.dump();
    EXPECT_EQ(shows[0]["args"]["placement"], "normal_check");
    EXPECT_EQ(Lines(normalTraffic, "ads", "OnAdReceivedReward").size(), 1u);
    const auto revenue = Lines(normalTraffic, "appmetrica", "ReportAdRevenue");
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0]["args"]["ad_type"], "Rewarded");
    EXPECT_EQ(revenue[0]["args"]["ad_placement_name"], "normal_check");
    EXPECT_EQ(Lines(normalTraffic, "appmetrica", "ReportEvent")[0]["args"]["params"],
              json::parse(R"({"rewarded":""})"));

    // Rewards were granted at answers 3 and 6, yet the stored count is 1, because the debug grant
    // leaves it alone.
    EXPECT_EQ(r.answers[8]["value"], "1") << "only the shown ad is counted";
    // "maybe" is neither on nor off, so it is refused, but the session still reaches quit and
    // exits with 0.
    EXPECT_EQ(r.answers[9]["ok"], false);
}

}  // namespace

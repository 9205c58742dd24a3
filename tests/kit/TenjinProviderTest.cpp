/*
 * Checks the Tenjin provider from the conversion value tables to the calls that reach the SDK.
 * Boot starts the engine, creates the analytics service and runs one frame, after which the
 * provider is connected; some tests make their calls before that frame to see what happens to
 * early events. Results are read from log lines, player preferences and recorded SDK calls. Time
 * comes from a settable clock, so the first-day and daily limits can be tested to the second.
 */
#include "KitTestSupport.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/analytics/TenjinAnalyticsProvider.hpp"
#include "kit/analytics/TenjinConversionValueData.hpp"

namespace kittest {
namespace {

using morvask::TenjinAnalyticsProvider;
using morvask::TenjinConversionValueData;

constexpr auto TJ = AnalyticsProviderType::Tenjin;

TEST(TenjinConversionTables, LookupsFollowTheTablesAndTopOutAtTheLastEntry) {
    engine::Engine e;
    engine::Engine::Scope scope(e);
    e.log.echoToStderr = false;
    struct Case {
        const char* total;
        int adIndex;
    };
    // Each bound is an inclusive upper limit: 0.01 still takes index 1 and 0.011 already takes 2.
    // Amounts above the last bound, 8.99, stay at 51 instead of failing.
    for (const Case& c :
         {Case{"0", 1}, Case{"0.01", 1}, Case{"0.011", 2}, Case{"0.10", 10}, Case{"0.30", 30},
          Case{"0.305", 31}, Case{"0.5", 40}, Case{"0.51", 41}, Case{"1.00", 50}, Case{"1.001", 51},
          Case{"8.99", 51}, Case{"9.50", 51}}) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(
            TenjinConversionValueData::GetAdImpressionByCurrencyValue(*Decimal::Parse(c.total))
                .conversionValueIndex,
            c.adIndex);
    }
    struct IapCase {
        const char* price;
        int index;
    };
    // Purchase indexes start right after the last ad index, 51. The bounds are inclusive here too,
    // 10 giving 52 and 10.01 giving 53, and a price of 75 keeps the last index, 55.
    for (const IapCase& c : {IapCase{"0.99", 52}, IapCase{"10", 52}, IapCase{"10.01", 53},
                             IapCase{"20", 54}, IapCase{"50", 55}, IapCase{"75", 55}})
        EXPECT_EQ(TenjinConversionValueData::GetIapRevenueByPrice(*Decimal::Parse(c.price))
                      .conversionValueIndex,
                  c.index)
            << c.price;
    EXPECT_EQ(TenjinConversionValueData::GetSubscription().conversionValueIndex, 63);

    const auto table = TenjinConversionValueData::adImpression();
    ASSERT_EQ(table.size(), 51u);
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(table[i].conversionValueIndex, int(i) + 1);
        // With inclusive upper limits, a bound equal to or below the one before it would leave an
        // entry that no amount selects.
        EXPECT_LT(table[i - 1].usdRange, table[i].usdRange);
    }
    EXPECT_EQ(table[39].usdRange.ToString(), "0.5");
    EXPECT_EQ(table[50].usdRange.ToString(), "8.99");
}

class TenjinProviderTest : public KitTest {
  protected:
    // Boots as the app does and returns the connected provider.
    TenjinAnalyticsProvider& Boot() {
        Start();
        // AppMetrica is active before the service exists; the provider later hands its attribution
        // over to it, which the focus test below checks.
        morvask::AppMetricaActivator::Activate(E());
        service = &MakeService();
        Frames(1);
        return *Provider<TenjinAnalyticsProvider>(*service, TJ);
    }
    // This line is logged only for values that the time limit lets through, so tests compare the
    // count before and after a call.
    int PassedOn() const { return CountLog("[TJ] SendConversationValue "); }
    // The default precision lets the conversion value go out; an empty or "undefined" one holds it
    // back.
    AdRevenueData Record(double revenue, const char* precision = "exact") {
        AdRevenueData ad(revenue, "USD");
        ad.RevenuePrecision = precision;
        return ad;
    }
    engine::PlayerPrefs& Prefs() { return E().prefs(); }

    AnalyticsService* service = nullptr;
};

TEST_F(TenjinProviderTest, CoarseValueFollowsTheCumulativeAdRevenue) {
    TenjinAnalyticsProvider& tenjin = Boot();
    ASSERT_TRUE(tenjin.IsInitialized());
    struct Case {
        double total;
        const char* line;
    };
    // The running total is kept as a float preference, where 0.3 is stored as about 0.30000001. It
    // must still give index 30, so that tail may not push the amount into the next entry.
    for (const Case& c : {Case{0.5, "[TJ] Send conversation value: 40 Low"},
                          Case{1.0, "[TJ] Send conversation value: 50 Medium"},
                          Case{1.01, "[TJ] Send conversation value: 51 High"},
                          Case{0.3, "[TJ] Send conversation value: 30 Low"}}) {
        // Clearing the stored total makes each amount the whole total. Without it the second case
        // would reach 1.5 and give 51 instead of 50.
        Prefs().SetFloat(TenjinAnalyticsProvider::kTotalAdsRevenueKey, 0);
        log.clear();
        EXPECT_TRUE(service->SendAdRevenue(TJ, "ad_revenue", Record(c.total)));
        EXPECT_EQ(CountLog(c.line), 1) << LogText();
    }
}

TEST_F(TenjinProviderTest, ConversionValuesPassDuringTheFirstDayThenOncePerDay) {
    TenjinAnalyticsProvider& tenjin = Boot();
    // Start and the first frame's focus each connect, and each connection sends value 1.
    EXPECT_EQ(PassedOn(), 2);
    EXPECT_EQ(Prefs().GetString(TenjinAnalyticsProvider::kInstallTimeKey), "2026-03-01T12:00:00Z");
    struct Step {
        int hoursAfterInstall;
        int secondsExtra;
        bool passes;
    };
    // After the first day a value passes only when more than 24 hours have gone by since the last
    // one that passed. The pass at 24 h is the last of the first day, so 48 h is refused and 48 h
    // 1 s passes. That moves the next limit to 72 h 1 s, which is refused, and 72 h 2 s passes.
    const Step steps[] = {
        {1, 0, true},   {23, 0, true},  {24, 0, true},  // install + 24 h is still inside
        {24, 1, false}, {47, 0, false}, {48, 0, false}, {48, 1, true},
        {60, 0, false}, {72, 1, false}, {72, 2, true},
    };
    const engine::WallTime install = At("2026-03-01T12:00:00Z");
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.hoursAfterInstall) + " h " + std::to_string(s.secondsExtra));
        // Offsets count from the install, not from the previous step. The order of the steps still
        // matters, because each pass stores a new last time.
        clock->Set(install + std::chrono::hours(s.hoursAfterInstall) +
                   std::chrono::seconds(s.secondsExtra));
        const int before = PassedOn();
        tenjin.TrySendConversionValue(7, morvask::TenjinConversionType::Low);
        EXPECT_EQ(PassedOn() - before, s.passes ? 1 : 0);
    }
    // Only a passing value updates this key: the text is the install time plus 72 h 2 s, the last
    // step.
    EXPECT_EQ(Prefs().GetString(TenjinAnalyticsProvider::kLastConversionTimeKey),
              "2026-03-04T12:00:02Z");
}

TEST_F(TenjinProviderTest, UnparsableStoredTimesCountAsAbsent) {
    Start();
    // The texts are stored before the service is made, so the provider already finds them at its
    // first connection.
    Prefs().SetString(TenjinAnalyticsProvider::kInstallTimeKey, "01.03.2026 12:00:00");
    Prefs().SetString(TenjinAnalyticsProvider::kLastConversionTimeKey, "yesterday");
    Prefs().SetString(TenjinAnalyticsProvider::CONVERSATION_VALUE_TIME_SAVE_KEY,
                      "3/1/2026 1:00 PM");
    Prefs().SetInt(TenjinAnalyticsProvider::CONVERSATION_VALUE_SAVE_KEY, 17);
    service = &MakeService();
    auto& tenjin = *Provider<TenjinAnalyticsProvider>(*service, TJ);
    EXPECT_NO_THROW(Frames(1));
    EXPECT_GE(CountLog("TJ_InstallTime holds \"01.03.2026 12:00:00\"", engine::LogType::Warning),
              1);
    EXPECT_GE(CountLog("TJ_LastConversionTime holds \"yesterday\"", engine::LogType::Warning), 1);
    // An absent install time starts now, so the first day's values pass.
    EXPECT_EQ(Prefs().GetString(TenjinAnalyticsProvider::kInstallTimeKey), "2026-03-01T12:00:00Z");
    EXPECT_GE(PassedOn(), 1);
    // The saved 17 has no readable time, so its age cannot be known. It is treated as expired, and
    // loading also writes -1 back to the preference.
    EXPECT_EQ(tenjin.LoadConversionValue(), -1);
    EXPECT_EQ(Prefs().GetInt(TenjinAnalyticsProvider::CONVERSATION_VALUE_SAVE_KEY), -1);
}

TEST_F(TenjinProviderTest, RememberedConversionValueLastsLessThanADay) {
    TenjinAnalyticsProvider& tenjin = Boot();
    EXPECT_EQ(tenjin.LoadConversionValue(), -1) << "nothing remembered";
    tenjin.SaveConversationValue(12);
    EXPECT_EQ(Prefs().GetString(TenjinAnalyticsProvider::CONVERSATION_VALUE_TIME_SAVE_KEY),
              "2026-03-01T12:00:00Z");
    clock->Advance(std::chrono::hours(23));
    EXPECT_EQ(tenjin.LoadConversionValue(), 12);
    // Exactly 24 hours already expires the value, unlike the first-day window above, where exactly
    // 24 hours is still inside.
    clock->Advance(std::chrono::hours(1));
    EXPECT_EQ(tenjin.LoadConversionValue(), -1);
    EXPECT_EQ(Prefs().GetInt(TenjinAnalyticsProvider::CONVERSATION_VALUE_SAVE_KEY), -1);
}

TEST_F(TenjinProviderTest, UndefinedPrecisionStillCountsAndSendsTheRevenue) {
    Boot();
    const int before = CountLog("[TJ] Send conversation value:");
    // Only the conversion value depends on the precision. Both records raise the ad count, add up
    // to 0.05 in the stored total and go out as events, while the count of conversion lines stays
    // where it was.
    EXPECT_TRUE(service->SendAdRevenue(TJ, "ad_revenue_rewarded", Record(0.025, "undefined")));
    EXPECT_TRUE(service->SendAdRevenue(TJ, "ad_revenue_rewarded", Record(0.025, "")));
    EXPECT_EQ(Prefs().GetInt(TenjinAnalyticsProvider::kAdsWatchedKey), 2);
    EXPECT_FLOAT_EQ(Prefs().GetFloat(TenjinAnalyticsProvider::kTotalAdsRevenueKey), 0.05f);
    EXPECT_EQ(
        CountLog("Ad revenue precision is empty or undefined! Break!", engine::LogType::Warning),
        2);
    EXPECT_EQ(CountLog("[TJ] Send conversation value:"), before);
    const std::vector<Json> sent = Calls("tenjin", "SendEvent");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Json({{"name", "ad_revenue_rewarded"}, {"value", "0.025"}}));
}

TEST_F(TenjinProviderTest, TotalsAdvanceEvenBeforeTheFirstConnection) {
    Start();
    service = &MakeService();
    // No frame has run, so the event cannot go out and the result is false, yet the ad count and
    // the total have already moved.
    EXPECT_FALSE(service->SendAdRevenue(TJ, "ad_revenue", Record(0.01)));
    EXPECT_EQ(Prefs().GetInt(TenjinAnalyticsProvider::kAdsWatchedKey), 1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat(TenjinAnalyticsProvider::kTotalAdsRevenueKey), 0.01f);
}

TEST_F(TenjinProviderTest, ConversationValueCountsAdsAndPurchases) {
    TenjinAnalyticsProvider& tenjin = Boot();
    struct Case {
        int ads, iaps, expected;
    };
    // One purchase and three purchases both add 48: 31 ads give 8, and 8 + 48 is 56; 2 ads give 2,
    // and 2 + 48 is 50. The first few ads count one by one, later ones in wider bands, 30 giving 7
    // and 31 giving 8.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{4, 0, 4}, Case{30, 0, 7},
                          Case{31, 0, 8}, Case{31, 1, 56}, Case{2, 3, 50}}) {
        Prefs().SetInt(TenjinAnalyticsProvider::kAdsWatchedKey, c.ads);
        Prefs().SetInt(TenjinAnalyticsProvider::kIapsPaidKey, c.iaps);
        EXPECT_EQ(tenjin.GetConversationValue(), c.expected) << c.ads << " ads, " << c.iaps;
    }
}

TEST_F(TenjinProviderTest, EventsBeforeTheFirstConnectionAreDeliveredRightAfterIt) {
    Start();
    service = &MakeService();
    // False means not sent now rather than lost: this event and the next wait for the connection.
    // The dictionary event is refused with an error and is not among those delivered later.
    EXPECT_FALSE(service->SendEvent(TJ, "tutorial_done"));
    EXPECT_FALSE(service->SendEvent(TJ, "level", std::string("3")));
    EXPECT_FALSE(service->SendEvent(TJ, "map", morvask::AnalyticsDictionary{{"a", 1}}));
    EXPECT_EQ(CountLog("Tenjin now is not supported!", engine::LogType::Error), 1);
    EXPECT_EQ(
        CountLog("Tenjin is not init yet. Event level was postponed", engine::LogType::Warning), 1);
    Frames(1);
    const std::vector<std::string> ops = Ops("tenjin");
    const auto connect = std::find(ops.begin(), ops.end(), "Connect");
    const auto send = std::find(ops.begin(), ops.end(), "SendEvent");
    ASSERT_NE(send, ops.end());
    // A missing Connect fails here as well, since the end iterator does not come before send.
    EXPECT_LT(connect, send);
    const std::vector<Json> sent = Calls("tenjin", "SendEvent");
    ASSERT_EQ(sent.size(), 2u) << "delivered once, not again at the next connection";
    EXPECT_EQ(sent[0], Json({{"name", "tutorial_done"}}));
    EXPECT_EQ(sent[1], Json({{"name", "level"}, {"value", "3"}}));
    EXPECT_TRUE(service->SendEvent(TJ, "now"));
}

TEST_F(TenjinProviderTest, EmptyApiKeyDisablesItWithOneErrorLine) {
    settings["tenjinApiKeyAndroid"] = "";
    Start();
    service = &MakeService();
    // Two frames and a further focus give the provider more occasions to connect, yet the error
    // may appear only once.
    Frames(2);
    E().SetFocus(true);
    EXPECT_EQ(CountLog("tenjinApiKeyAndroid is empty", engine::LogType::Error), 1);
    EXPECT_FALSE(Provider<TenjinAnalyticsProvider>(*service, TJ)->IsEnabled());
    EXPECT_FALSE(service->SendEvent(TJ, "stage_start"));
    // A disabled provider must not queue the event either, because no connection will come to
    // empty the list.
    EXPECT_EQ(Provider<TenjinAnalyticsProvider>(*service, TJ)->WaitingCount(), 0u);
    EXPECT_TRUE(Calls("tenjin").empty());
}

TEST_F(TenjinProviderTest, EveryFocusConnectsButAttributionIsImportedOnce) {
    Boot();
    for (int i = 0; i < 3; ++i) {
        E().SetFocus(false);
        E().SetFocus(true);
    }
    // SDK callbacks run at frames after a delay, so time has to pass before the attribution import
    // can be counted.
    Run(1.0);
    EXPECT_EQ(Calls("tenjin", "Connect").size(), 5u);  // start, first-frame focus, three focuses
    EXPECT_EQ(Calls("tenjin", "GetAttributionInfo").size(), 1u);
    const std::vector<Json> imported = Calls("appmetrica", "ReportExternalAttribution");
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0]["source"], "tenjin");
    EXPECT_EQ(imported[0]["data"]["ad_network"], "organic");
    EXPECT_EQ(CountLog("[TJ] Appmetrica Import Attribution Info success"), 1);
}

TEST_F(TenjinProviderTest, PurchaseAmountTravelsWithItsOwnCurrency) {
    TenjinAnalyticsProvider& tenjin = Boot();
    morvask::RevenueData known;
    known.ProductID = "no_ads";
    known.Price = Decimal::FromFloat(2.99f);
    known.LocalizedPrice = Decimal::FromInt(249);
    known.CurrencyCode = "RUB";
    known.Data = "{}";
    known.Signature = "sig";
    morvask::RevenueData unknown = known;
    unknown.ProductID = "mystery_box";
    // A zero Price stands for an unknown dollar amount. The transaction then carries the localized
    // price with its own currency, 249 RUB; mixing the two pairs would report 249 dollars.
    unknown.Price = Decimal();
    EXPECT_TRUE(service->SendRevenue(TJ, "iap", known, nullptr));
    EXPECT_TRUE(service->SendRevenue(TJ, "iap", unknown, nullptr));
    const std::vector<Json> t = Calls("tenjin", "Transaction");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]["currency"], "USD");
    // Widening 2.99f directly would give a double slightly off 2.99. The decimal conversion keeps
    // the float's significant digits, so an exact comparison holds.
    EXPECT_EQ(t[0]["unit_price"], 2.99);
    EXPECT_TRUE(t[0]["transaction_id"].is_null());
    EXPECT_EQ(t[1]["currency"], "RUB");
    EXPECT_EQ(t[1]["unit_price"], 249.0);
    // Both purchases are counted, but only the one with a dollar price adds to the dollar total.
    EXPECT_EQ(Prefs().GetInt(TenjinAnalyticsProvider::kIapsPaidKey), 2);
    EXPECT_FLOAT_EQ(Prefs().GetFloat(TenjinAnalyticsProvider::kTotalIapRevenueKey), 2.99f);

    // Without a dollar price no table entry can be chosen, so an error line is expected in place
    // of a value.
    tenjin.SendIapConversionValue(unknown);
    EXPECT_EQ(CountLog("Unknown real cost in USD for mystery_box! Break!", engine::LogType::Error),
              1);
    morvask::RevenueData subscription = known;
    subscription.ProductType = morvask::ProductType::Subscription;
    // A subscription takes the fixed value 63 whatever its price; the same 2.99 as an ordinary
    // purchase gives 52 below.
    tenjin.SendIapConversionValue(subscription);
    EXPECT_EQ(CountLog("[TJ] Send conversation value: 63 High"), 1);
    tenjin.SendIapConversionValue(known);
    EXPECT_EQ(CountLog("[TJ] Send conversation value: 52 High"), 1);
}

}  // namespace
}  // namespace kittest

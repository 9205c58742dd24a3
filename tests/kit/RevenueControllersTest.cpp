/*
 * Follows ad impressions and store purchases from the point where they are raised, through the
 * analytics controllers, to the calls recorded for AppMetrica, Firebase and Tenjin. Boot() builds
 * the ads and analytics services in either order and lets their set-up finish. Tests then raise
 * the AppLovin provider's revenue events by hand, play an ad, or submit a purchase. Calls() reads
 * the recorded traffic without removing it, while Take() also clears it, so an exact count depends
 * on where the last Take() was.
 */
#include "KitTestSupport.hpp"
#include "engine/PlayerPrefs.hpp"
#include "kit/AppMetricaActivator.hpp"
#include "kit/ads/AdsService.hpp"
#include "kit/ads/AppLovinAdsProvider.hpp"
#include "kit/ads/KitAds.hpp"
#include "kit/analytics/FirebaseShowAdCounterAnalyticsController.hpp"
#include "kit/analytics/ProvidersRevenueAnalyticsController.hpp"
#include "kit/analytics/RevenueAnalyticsController.hpp"
#include "kit/analytics/TenjinAnalyticsProvider.hpp"

namespace kittest {
namespace {

using morvask::AdsService;
using morvask::AppLovinAdsProvider;

class RevenueControllersTest : public KitTest {
  protected:
    // Both orders matter: with adsFirst false, the analytics service is made before there is an
    // ads provider whose revenue events could be subscribed to.
    void Boot(bool adsFirst = true) {
        Start();
        morvask::RegisterKitAdsComponents(E().registry);
        morvask::AppMetricaActivator::Activate(E());
        if (adsFirst) MakeAds();
        service = &MakeService();
        if (!adsFirst) MakeAds();
        Run(1.0);  // Firebase's check, the mediation SDK's set-up
    }
    void MakeAds() {
        engine::GameObject& root = E().CreateObject("MorvaskAds");
        // The root stays inactive until the provider child has been created and listed, so the
        // service is switched on with its provider list already filled.
        root.SetActive(false);
        ads = root.AddComponent<AdsService>();
        appLovin = E().CreateObject("AppLovin", &root).AddComponent<AppLovinAdsProvider>();
        ads->adsProviders.emplace_back(appLovin);
        root.SetActive(true);
    }
    static AdRevenueData Impression(AdRevenueData::AdTypeEnum kind, double revenue = 0.012) {
        AdRevenueData ad(revenue, "USD");
        ad.AdType = kind;
        ad.AdNetwork = "Applovin";
        ad.AdUnitId = "rampart-unit";
        ad.Placement = "win_panel";
        ad.RevenuePrecision = "exact";
        return ad;
    }
    // What the three revenue controllers sent for one impression.
    struct Sent {
        std::vector<Json> appMetrica, firebase, tenjin;
    };
    Sent Take() {
        // The three lists are gathered before the traffic is cleared, so the next Take() holds
        // only what was sent after this one.
        Sent s{Calls("appmetrica", "ReportAdRevenue"), Calls("firebase", "LogEvent"),
               Calls("tenjin", "SendEvent")};
        traffic.clear();
        return s;
    }

    // Boot() sets these pointers. After a Restart() it must run again before they are used.
    AnalyticsService* service = nullptr;
    AdsService* ads = nullptr;
    AppLovinAdsProvider* appLovin = nullptr;
};

TEST_F(RevenueControllersTest, EachImpressionReachesEachRevenueControllerOnce) {
    for (bool adsFirst : {true, false}) {
        SCOPED_TRACE(adsFirst ? "ads service first" : "analytics service first");
        if (!adsFirst) Restart();
        Boot(adsFirst);
        // Drops whatever set-up sent, so that the exact counts below belong to one impression
        // each.
        Take();
        struct Case {
            AdRevenueData::AdTypeEnum kind;
            // A pointer to member lets one loop body raise any of the four events. It is applied
            // to the current appLovin, which is a different object in the second round.
            AppLovinAdsProvider::RevenueEvent AppLovinAdsProvider::*event;
            const char* tenjinName;
        };
        using K = AdRevenueData::AdTypeEnum;
        const Case cases[] = {
            {K::Interstitial, &AppLovinAdsProvider::onAdRevenuePaidInterstitial,
             "ad_revenue_interstitial"},
            {K::Rewarded, &AppLovinAdsProvider::onAdRevenueReceivedRewarded, "ad_revenue_rewarded"},
            {K::Banner, &AppLovinAdsProvider::onAdRevenuePaidBanner, "ad_revenue_banner"},
            {K::Mrec, &AppLovinAdsProvider::onAdRevenuePaidMrec, "ad_revenue_mrec"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(morvask::AdTypeEnumName(c.kind)));
            (appLovin->*c.event).Raise(Impression(c.kind));
            const Sent s = Take();
            ASSERT_EQ(s.appMetrica.size(), 1u);
            EXPECT_EQ(s.appMetrica[0]["ad_type"], std::string(morvask::AdTypeEnumName(c.kind)));
            ASSERT_EQ(s.firebase.size(), 1u);
            EXPECT_EQ(s.firebase[0]["name"], "ad_impression");
            // The parameters are a list of name and value pairs, and the fourth value is expected
            // to be the ad type. Reordering the event's parameters would break this check.
            EXPECT_EQ(s.firebase[0]["params"][3][1], std::string(morvask::AdTypeEnumName(c.kind)));
            ASSERT_EQ(s.tenjin.size(), 1u);
            // Tenjin gets the ad kind through the event name and the revenue as text, so 0.012
            // becomes "0.012". Comparing the whole object also catches an extra field.
            EXPECT_EQ(s.tenjin[0], Json({{"name", c.tenjinName}, {"value", "0.012"}}));
        }
    }
}

TEST_F(RevenueControllersTest, DeinitialisedControllerSendsNothingMore) {
    Boot();
    auto* firebaseRevenue = E().Find("MorvaskAnalytics/Controllers/FirebaseRevenue")
                                ->GetComponent<morvask::RevenueAnalyticsController>();
    ASSERT_TRUE(firebaseRevenue->IsSubscribed());
    E().Destroy(&firebaseRevenue->gameObject());
    // The frame lets the destruction run its course before the traffic is cleared. A subscription
    // left behind would have the next impression call into a destroyed controller.
    Frames(1);
    Take();
    appLovin->onAdRevenuePaidInterstitial.Raise(
        Impression(AdRevenueData::AdTypeEnum::Interstitial));
    const Sent s = Take();
    EXPECT_EQ(s.appMetrica.size(), 1u);
    EXPECT_TRUE(s.firebase.empty());
    EXPECT_EQ(s.tenjin.size(), 1u);
}

TEST_F(RevenueControllersTest, ShowCounterSendsMilestonesToFirebaseOnly) {
    Boot();
    // Starting at 98 puts the milestone in the middle of three counted impressions: 99 and 101
    // must stay silent and 100 must be sent.
    E().prefs().SetInt(morvask::FirebaseShowAdCounterAnalyticsController::PLAYER_PREFS_KEY, 98);
    Take();
    using K = AdRevenueData::AdTypeEnum;
    appLovin->onAdRevenuePaidInterstitial.Raise(Impression(K::Interstitial));  // 99
    appLovin->onAdRevenueReceivedRewarded.Raise(Impression(K::Rewarded));      // 100
    appLovin->onAdRevenuePaidBanner.Raise(Impression(K::Banner));              // 101
    appLovin->onAdRevenuePaidMrec.Raise(Impression(K::Mrec));                  // not counted
    EXPECT_EQ(
        E().prefs().GetInt(morvask::FirebaseShowAdCounterAnalyticsController::PLAYER_PREFS_KEY),
        101);
    std::vector<std::string> milestones;
    // Each impression also logs an ad_impression event to Firebase, so the milestones are picked
    // out by the start of their name.
    for (const Json& e : Calls("firebase", "LogEvent"))
        if (e["name"].get<std::string>().rfind("show_ad_count_", 0) == 0)
            milestones.push_back(e["name"]);
    EXPECT_EQ(milestones, std::vector<std::string>{"show_ad_count_100"});

    // The stored count is changed while the controller is running, and the controller carries on
    // from it: 299 becomes 300, 301 and 302. It therefore has to read the preference at each
    // impression and cannot rely on a copy of its own.
    E().prefs().SetInt(morvask::FirebaseShowAdCounterAnalyticsController::PLAYER_PREFS_KEY, 299);
    for (int i = 0; i < 3; ++i) appLovin->onAdRevenuePaidBanner.Raise(Impression(K::Banner));
    // The traffic has not been cleared since the first part, so the list is rebuilt from all the
    // calls and contains the milestone for 100 again.
    milestones.clear();
    for (const Json& e : Calls("firebase", "LogEvent"))
        if (e["name"].get<std::string>().rfind("show_ad_count_", 0) == 0)
            milestones.push_back(e["name"]);
    EXPECT_EQ(milestones, (std::vector<std::string>{"show_ad_count_100", "show_ad_count_300"}));
    EXPECT_EQ(
        E().prefs().GetInt(morvask::FirebaseShowAdCounterAnalyticsController::PLAYER_PREFS_KEY),
        302);
}

TEST_F(RevenueControllersTest, DisplayErrorBecomesOneAppMetricaEvent) {
    Boot();
    Take();
    ads->SendAboutAdError(morvask::AdType::Rewarded, "win_panel", "No fill");
    const std::vector<Json> events = Calls("appmetrica", "ReportEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "ad_error_messages");
    // The ad type is the key, and the placement and the message are joined with a colon into one
    // value.
    EXPECT_EQ(events[0]["params"], Json::parse(R"({"Rewarded": "win_panel: No fill"})"));
}

TEST_F(RevenueControllersTest, RewardedAdShownByTheSdkIsReportedEverywhereAndLinkedOnce) {
    Boot();
    Run(3.0);  // first loads
    ASSERT_TRUE(ads->IsAdReady(morvask::AdType::Rewarded)) << LogText();
    // Regaining focus repeatedly must not link Tenjin to the mediation SDK again; the subscription
    // count below has to stay at one.
    for (int i = 0; i < 3; ++i) {
        E().SetFocus(false);
        E().SetFocus(true);
    }
    std::optional<bool> watched;
    ads->ShowRewarded([&](bool ok) { watched = ok; }, "win_panel");
    // Long enough for the ad to play through and for the reward answer to arrive.
    Run(20.0);
    ASSERT_EQ(watched, std::optional<bool>(true));
    // Nothing has been cleared since Boot(), so this count covers set-up, the focus changes and
    // the show together.
    EXPECT_EQ(Calls("tenjin", "SubscribeMediationImpressions").size(), 1u);
    const std::vector<Json> am = Calls("appmetrica", "ReportAdRevenue");
    ASSERT_EQ(am.size(), 1u);
    EXPECT_EQ(am[0]["ad_type"], "Rewarded");
    EXPECT_EQ(am[0]["ad_network"], "Applovin");
    bool firebaseSawIt = false;
    // Firebase may have logged other events, so the impression is searched for and not counted.
    // The name is tested first, which keeps params from being indexed for events with a different
    // layout.
    for (const Json& e : Calls("firebase", "LogEvent"))
        firebaseSawIt |= e["name"] == "ad_impression" && e["params"][3][1] == "Rewarded";
    EXPECT_TRUE(firebaseSawIt);
    // Tenjin hears of the ad in two ways, as a mediation impression and as the controller's own
    // revenue event, and each must happen once.
    EXPECT_EQ(Calls("tenjin", "AdImpression").size(), 1u);
    const std::vector<Json> tj = Calls("tenjin", "SendEvent");
    ASSERT_EQ(tj.size(), 1u);
    EXPECT_EQ(tj[0]["name"], "ad_revenue_rewarded");
}

// Purchases: the store stand-in's completed purchase, priced from the cost table.
class PurchaseRevenueTest : public RevenueControllersTest {
  protected:
    morvask::ProvidersRevenueAnalyticsController& Controller() {
        // The lookup goes by object path and its result is not checked, so Boot() must have built
        // the analytics objects first.
        return *E().Find("MorvaskAnalytics/Controllers/PurchaseRevenue")
                    ->GetComponent<morvask::ProvidersRevenueAnalyticsController>();
    }
    sdk::PurchasedProduct Product(const std::string& id, double localPrice,
                                  const std::string& currency) {
        sdk::PurchasedProduct p;
        p.definition = {id, sdk::ProductType::Consumable};
        p.metadata = {localPrice, currency};
        p.transactionId = "GPA.0000-0000-00042";
        // The receipt is JSON nested as text: Payload is a string holding JSON, and its json
        // member is again a string holding the order. Embedding payload without dump() would make
        // it an object, and a Payload that is not text is refused in the receipt test below.
        const Json payload = {{"json", R"({"orderId":"GPA.0000-0000-00042"})"},
                              {"signature", "c2lnbmVk"}};
        p.receipt = Json({{"Store", "GooglePlay"},
                          {"TransactionID", p.transactionId},
                          {"Payload", payload.dump()}})
                        .dump();
        return p;
    }
};

TEST_F(PurchaseRevenueTest, PurchaseFromTheStoreGoesToEachListedProviderWithItsCost) {
    Boot();
    std::string error;
    // The purchase entry comes last, so the price and currency are already set when the product is
    // bought.
    for (auto [setting, value] : {std::pair{"price", "4.99"}, std::pair{"currency", "EUR"},
                                  std::pair{"purchase", "gems_pack_medium"}})
        ASSERT_TRUE(Sdks().Store().Set(setting, value, error)) << error;
    Run(2.0);
    EXPECT_EQ(CountLog("Not realize for Firebase Analytics Provider"), 1);
    const std::vector<Json> t = Calls("tenjin", "Transaction");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["product_id"], "gems_pack_medium");
    // The store charged 4.99 in EUR, but this product is in the cost table, so its US-dollar price
    // is sent instead. Both amounts are 4.99, which leaves the currency to tell them apart.
    EXPECT_EQ(t[0]["currency"], "USD");
    EXPECT_EQ(t[0]["unit_price"], 4.99);
    EXPECT_EQ(t[0]["signature_set"], true);
}

TEST_F(PurchaseRevenueTest, AppMetricaGetsTheLocalPriceInMillionths) {
    Boot();
    // The provider list is consulted when a purchase is sent, so replacing it after Boot() still
    // decides who receives this one.
    Controller()._providers = {AnalyticsProviderType::AppMetrica, AnalyticsProviderType::Tenjin};
    ASSERT_TRUE(Controller().SendRevenue(Product("mystery_box", 4.99, "EUR")));
    const std::vector<Json> am = Calls("appmetrica", "ReportRevenue");
    ASSERT_EQ(am.size(), 1u);
    // 4.99 times 1,000,000 is 4,990,000. Since 4.99 has no exact binary form, the conversion has
    // to arrive at this whole number and not one below it.
    EXPECT_EQ(am[0]["price_micros"], 4990000);
    EXPECT_EQ(am[0]["currency"], "EUR");
    EXPECT_EQ(am[0]["receipt"]["transaction_id"], "GPA.0000-0000-00042");
    // Not in the cost table: the US-dollar price is 0, so attribution gets the local price.
    const std::vector<Json> t = Calls("tenjin", "Transaction");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["currency"], "EUR");
    EXPECT_EQ(t[0]["unit_price"], 4.99);
    // A purchase without a US-dollar price is still reported but adds nothing to the stored total,
    // so 4.99 in another currency is not mixed into it.
    EXPECT_FLOAT_EQ(E().prefs().GetFloat(morvask::TenjinAnalyticsProvider::kTotalIapRevenueKey),
                    0.0f);
}

TEST_F(PurchaseRevenueTest, ReceiptThatDoesNotParseIsRefusedAndLogged) {
    Boot();
    struct Case {
        const char* name;
        std::string receipt;
    };
    // The cases break one layer after another: the receipt text, the payload text, the payload's
    // type, a missing member and a member of the wrong type.
    const Case cases[] = {
        {"not JSON", "GPA receipt"},
        {"payload not JSON", R"({"Store": "GooglePlay", "Payload": "{json"})"},
        {"payload not text", R"({"Store": "GooglePlay", "Payload": 5})"},
        {"no signature", R"({"Payload": "{\"json\": \"{}\"}"})"},
        {"json not text", R"({"Payload": "{\"json\": 1, \"signature\": \"s\"}"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::PurchasedProduct p = Product("gems_pack_small", 0.99, "USD");
        p.receipt = c.receipt;
        // Clearing the log makes the count of one below belong to this case alone.
        log.clear();
        // Starting from true means that a call which throws before assigning also fails the check
        // for false.
        bool ok = true;
        EXPECT_NO_THROW(ok = Controller().SendRevenue(p));
        EXPECT_FALSE(ok);
        EXPECT_EQ(CountLog("Purchase of gems_pack_small is not reported", engine::LogType::Error),
                  1);
    }
    // The traffic was not cleared between cases, so this one check covers all five receipts.
    EXPECT_TRUE(Calls("tenjin", "Transaction").empty());
}

}  // namespace
}  // namespace kittest

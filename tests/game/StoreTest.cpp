/*
 * Checks that gold and gems are given out correctly by the store offers. Gold is bought with gems
 * at once and must reach the file. Gems come from the SDK's store, whose delay, failures and
 * reachability are steered through Set. A purchase passes from the offer to Purchases and the
 * store, then back as a grant, a confirmation and a Finished result. The tests follow it through
 * the gem count, the store's pending count and the list of results.
 */
#include "MetaFixture.hpp"
#include "engine/Prefab.hpp"
#include "kit/SdkHost.hpp"
#include "meta/GemStoreItem.hpp"
#include "meta/GoldStoreItem.hpp"
#include "sdk/StorePurchasing.hpp"
#include "services/Purchases.hpp"

namespace {

using game::Purchases;

class StoreTest : public MetaFixture {
  protected:
    sdk::StorePurchasing& Store() { return morvask::SdkHost::Of(*engine).Sdks().Store(); }
    void Set(const char* setting, const char* value) {
        std::string error;
        // An ASSERT in a helper leaves only the helper, so after a refused setting the test is
        // marked failed but runs on.
        ASSERT_TRUE(Store().Set(setting, value, error)) << error;
    }
    // The shipped store, opened.
    game::GemStoreItem* GemOffer() {
        auto* item = Screen<game::GemStoreItem>("templates/StoreScreen", "StoreScreen",
                                                {{"type", "RectTransform"}});
        engine->Find("StoreScreen/Window")->SetActive(true);
        return item;
    }
    // Finished results in order of arrival, recorded only after Watch has been called.
    std::vector<std::pair<std::string, Purchases::Result>> results;
    // Keeps the subscription alive. It is declared after results and so is released before the
    // list it feeds.
    engine::Subscription watch;
    void Watch() {
        watch = Purchases::Of(*engine).Finished.Subscribe(
            [this](const std::string& id, Purchases::Result r) { results.emplace_back(id, r); });
    }
};

TEST_F(StoreTest, GoldOfferFollowsTheOpenBarracksAndIsPaidInGems) {
    Site(0, 2);
    Site(1, 4);
    // Closed, so its 14 stays out of the sum until Open is called.
    game::Barrack* closed = Site(2, 14, false);
    Frames(1);
    const engine::Json node = {{"name", "Offer"},
                               {"components",
                                {{{"type", "GoldStoreItem"},
                                  {"_barracks", {"Barrack_0", "Barrack_1", "Barrack_2"}},
                                  {"_initRewardCount", 50},
                                  {"_minReward", 500},
                                  {"_priceValue", 10},
                                  {"_analyticsParametr", "gold_small"}}}}};
    auto* offer =
        engine::Prefab::Build(*engine, *engine->scenes.activeScene(), nullptr, node, "test")
            .GetComponent<game::GoldStoreItem>();
    // The open sites earn 2 + 4 = 6, and 6 * 50 = 300 is raised to the minimum of 500. With the
    // third site open it is 20 * 50 = 1000, above the minimum.
    EXPECT_EQ(offer->GetRewardBarrcaks(), 500) << "6 x 50 is below the least";
    closed->Open();
    EXPECT_EQ(offer->GetRewardBarrcaks(), 1000) << "20 x 50";

    // One gem short of the price of 10, so the purchase must change nothing. With 25 gems, 15
    // remain.
    gems->SetValue(9);
    gold->SetValue(0);
    offer->OnBuy();
    EXPECT_EQ(gold->Value(), 0) << "10 gems asked";
    gems->SetValue(25);
    offer->OnBuy();
    EXPECT_EQ(gems->Value(), 15);
    EXPECT_EQ(gold->Value(), 1000);
    // No frame runs after OnBuy, so both sides of the trade must be in the file when it returns.
    auto disk = OnDisk();
    EXPECT_EQ(game::Saves(*disk).GetLong("gem"), 15);
    EXPECT_EQ(game::Saves(*disk).GetLong("gold"), 1000);
}

// Gems come only with a completed purchase whose receipt checks out, once per transaction,
// whatever path the store takes: bought, cancelled, failed, delivered again, restored.
TEST_F(StoreTest, GemsOnlyForAValidatedPurchaseOncePerTransaction) {
    game::GemStoreItem* small = GemOffer();
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->ProductId(), "gems_pack_small");
    Watch();
    // The store answers after one second, which leaves a moment to see that nothing is granted
    // early. The runs of 1.1 seconds then go just past the answer.
    Set("latency", "1");
    small->OnBuy();
    EXPECT_EQ(gems->Value(), 0) << "nothing before the store answers";
    engine->RunFor(1.1);
    EXPECT_EQ(gems->Value(), 100);
    EXPECT_TRUE(saves().GetBool(Purchases::GrantedKey("GPA.0000-0000-00000")));
    EXPECT_EQ(Store().PendingCount(), 0u) << "confirmed once granted";

    // This setting makes the store answer with a cancellation. An unreachable store is reported as
    // a failure instead, and neither adds gems to the first 100.
    Set("purchase_failure", "1");
    small->OnBuy();
    engine->RunFor(1.1);
    Set("purchase_failure", "0");
    Set("reachable", "false");
    small->OnBuy();
    engine->RunFor(1.1);
    EXPECT_EQ(gems->Value(), 100);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].second, Purchases::Result::Bought);
    EXPECT_EQ(results[1].second, Purchases::Result::Cancelled);
    EXPECT_EQ(results[2].second, Purchases::Result::Failed);
    // The offer must accept a new purchase even after one that failed.
    EXPECT_FALSE(small->Waiting());
}

TEST_F(StoreTest, AReceiptThatDoesNotCheckOutGrantsNothing) {
    sdk::PurchasedProduct good;
    good.definition.id = "gems_pack_small";
    good.transactionId = "T1";
    const engine::Json purchase = {{"orderId", "T1"}, {"productId", "gems_pack_small"}};
    // The receipt is nested JSON: the purchase is dumped to a string inside the payload, and the
    // payload is dumped to a string inside the receipt. Each layer has to be parsed by itself.
    auto receipt = [](const std::string& tx, const engine::Json& p, const std::string& signature) {
        const engine::Json payload = {{"json", p.dump()}, {"signature", signature}};
        return engine::Json{
            {"Store", "GooglePlay"}, {"TransactionID", tx}, {"Payload", payload.dump()}}
            .dump();
    };
    good.receipt = receipt("T1", purchase, "c2ln");
    // An empty string means accepted; any other text is the reason for refusal. This good case
    // shows that the bad ones below fail for their own fault and not for a flaw in the builder.
    EXPECT_EQ(Purchases::CheckReceipt(good), "");
    struct Case {
        const char* what;
        std::string receipt;
    };
    const Case cases[] = {
        {"not JSON", "{"},
        {"another transaction", receipt("T2", purchase, "c2ln")},
        {"another product",
         receipt("T1", {{"orderId", "T1"}, {"productId", "gems_pack_huge"}}, "c2ln")},
        {"unsigned", receipt("T1", purchase, "")},
        {"a payload that is not JSON", R"({"TransactionID":"T1","Payload":"x"})"},
    };
    for (const Case& c : cases) {
        sdk::PurchasedProduct bad = good;
        // The product keeps its id and transaction "T1", so the receipt alone is what differs.
        bad.receipt = c.receipt;
        EXPECT_NE(Purchases::CheckReceipt(bad), "") << c.what;
    }
}

// The store delivers a purchase again until the game confirms it. A grant that reached the
// file is never repeated; one the game could not make (no offer yet) comes with a restore.
TEST_F(StoreTest, RestoredPurchasesAreGrantedOnce) {
    Watch();
    Set("latency", "0");
    Purchases::Of(*engine).Buy("gems_pack_medium");  // nothing offers it yet
    engine->RunFor(0.1);
    EXPECT_EQ(gems->Value(), 0);
    // Unconfirmed, because nothing could grant it, so the store still holds it for the restore
    // below.
    EXPECT_EQ(Store().PendingCount(), 1u) << "kept at the store";

    GemOffer();  // the store screen offers it and asks for what is pending
    Frames(1);
    EXPECT_EQ(gems->Value(), 600);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().second, Purchases::Result::Restored);
    EXPECT_EQ(Store().PendingCount(), 0u);

    // A kill after the grant and before the confirmation: the store delivers the purchase
    // again, and the file already holds its grant.
    saves().AddBool(Purchases::GrantedKey("GPA.0000-0000-00001"), true);
    // This is the store's second transaction, so it gets the number marked as granted above.
    // Granting it again would bring 700 gems instead of 600.
    Purchases::Of(*engine).Buy("gems_pack_small");
    engine->RunFor(0.1);
    EXPECT_EQ(gems->Value(), 600);
    EXPECT_EQ(results.back().second, Purchases::Result::AlreadyGranted);
    EXPECT_EQ(Store().PendingCount(), 0u) << "confirmed, so not delivered again";
}

}  // namespace

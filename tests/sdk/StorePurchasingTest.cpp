/*
 * Tests simulated store purchases: a purchase is started, the clock is moved, and the listener
 * receives either a product with a receipt or a failure reason, which the fixture gathers in
 * completed and failed. Settings supply the price, currency, product type, latency and failures.
 * Only one purchase can be pending, so a test that wants two has to let the first finish.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FakeEnvironment.hpp"
#include "sdk/StorePurchasing.hpp"

namespace {

using sdk::PurchaseFailureReason;

class StorePurchasingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first callback receives completed purchases and the second receives failures, with
        // the product id and the reason.
        store.SetListener({[this](const sdk::PurchasedProduct& p) { completed.push_back(p); },
                           [this](const std::string& id, PurchaseFailureReason r) {
                               failed.push_back({id, r});
                           }});
    }
    void Set(std::string_view setting, std::string_view value) {
        std::string error;
        ASSERT_TRUE(store.Set(setting, value, error)) << error;
    }

    sdk_test::FakeEnvironment env;
    sdk::StorePurchasing store{env};
    std::vector<sdk::PurchasedProduct> completed;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failed;
};

TEST_F(StorePurchasingTest, CompletedPurchaseCarriesPriceAndAParsableReceipt) {
    Set("price", "4.99");
    Set("currency", "EUR");
    Set("product_type", "subscription");
    Set("latency", "2");
    // This setting starts a purchase, so it has to come after those that shape it.
    Set("purchase", "vip_month");  // the driver's way in
    env.Advance(1.9);
    EXPECT_TRUE(completed.empty());
    env.Advance(0.1);
    ASSERT_EQ(completed.size(), 1u);
    const sdk::PurchasedProduct& p = completed[0];
    EXPECT_EQ(p.definition.id, "vip_month");
    EXPECT_EQ(p.definition.type, sdk::ProductType::Subscription);
    EXPECT_DOUBLE_EQ(p.metadata.localizedPrice, 4.99);
    EXPECT_EQ(p.metadata.isoCurrencyCode, "EUR");

    // The receipt is JSON nested in strings: Payload is a string holding JSON, and its json member
    // is another, so each layer is parsed separately. The transaction id appears in the outer
    // layer and again as orderId in the innermost, and both must match the product's.
    const auto receipt = nlohmann::json::parse(p.receipt);
    EXPECT_EQ(receipt["Store"], "GooglePlay");
    EXPECT_EQ(receipt["TransactionID"], p.transactionId);
    const auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    const auto purchase = nlohmann::json::parse(payload["json"].get<std::string>());
    EXPECT_EQ(purchase["productId"], "vip_month");
    EXPECT_EQ(purchase["orderId"], p.transactionId);
    EXPECT_FALSE(payload["signature"].get<std::string>().empty());
}

TEST_F(StorePurchasingTest, TransactionsAreDistinct) {
    store.InitiatePurchase("a");
    // Lets the first purchase finish; a second one started while it was pending would be refused.
    env.Advance(2);
    store.InitiatePurchase("a");
    env.Advance(2);
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_NE(completed[0].transactionId, completed[1].transactionId);
    EXPECT_NE(completed[0].receipt, completed[1].receipt);
}

TEST_F(StorePurchasingTest, FailuresNameTheirReason) {
    struct Case {
        const char* setting;
        const char* value;
        PurchaseFailureReason reason;
    };
    for (const Case c : {Case{"reachable", "false", PurchaseFailureReason::PurchasingUnavailable},
                         Case{"purchase_failure", "1", PurchaseFailureReason::UserCancelled}}) {
        // Each case gets its own store, so the unreachable setting from the first does not carry
        // over and hide the second's reason.
        sdk_test::FakeEnvironment e;
        sdk::StorePurchasing s{e};
        std::optional<PurchaseFailureReason> got;
        s.SetListener({[](const sdk::PurchasedProduct&) { FAIL() << "completed"; },
                       [&](const std::string&, PurchaseFailureReason r) { got = r; }});
        std::string error;
        ASSERT_TRUE(s.Set(c.setting, c.value, error)) << error;
        s.InitiatePurchase("gems");
        e.Advance(5);
        // got stays empty if no callback comes, and an empty optional differs from each reason, so
        // silence fails here too.
        EXPECT_EQ(got, c.reason) << c.setting;
    }
}

TEST_F(StorePurchasingTest, ASecondPurchaseWhileOneIsPendingFails) {
    store.InitiatePurchase("first");
    store.InitiatePurchase("second");
    env.Advance(5);
    // The refusal hits only the newcomer: "second" fails as pending while "first" goes on to
    // complete.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], std::make_pair(std::string("second"),
                                        PurchaseFailureReason::ExistingPurchasePending));
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].definition.id, "first");
}

}  // namespace

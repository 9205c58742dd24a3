/*
 * Checks the gold wallet: its events, scales and limits, and what it loads and saves. A test that
 * needs a balance writes it to the store before making the wallet, which reads it on waking. Add
 * and Decrement must then keep the wallet's value and the stored number in step, whereas the plain
 * setter leaves the store alone.
 */
#include <limits>

#include "GameFixture.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"

using namespace game;

namespace {

class CurrencyTest : public GameFixture {
  protected:
    GoldCurrency* MakeGold() {
        // Fields are set before the wallet wakes, as a scene load does.
        auto& go = engine->CreateObject("Gold");
        // While the object is inactive the wallet does not wake, which leaves time to set its
        // label path. That path names this same object, so the text has to be on it before
        // activation.
        go.SetActive(false);
        label = go.AddComponent<engine::Text>();
        auto* gold = go.AddComponent<GoldCurrency>();
        LoadFields(gold, {{"_countCoin", "Gold"}});
        go.SetActive(true);
        return gold;
    }
    // Belongs to the object of the latest MakeGold() and is invalid once that object is destroyed.
    engine::Text* label = nullptr;
};

TEST_F(CurrencyTest, AddRaisesAddedThenShowsSavesAndNotifiesInOrder) {
    Saves::Get().AddLong("gold", 10);
    auto* gold = MakeGold();
    std::vector<std::string> order;
    auto s1 = gold->Added.Subscribe([&](int64_t c) {
        order.push_back("Added " + std::to_string(c) + " label=" + label->text);
    });
    auto s2 = gold->OnAddCurrencyEvent.Subscribe([&] {
        order.push_back("Changed saved=" + Saves::Get().GetString("gold") +
                        " label=" + label->text);
    });
    gold->Add(5, false);
    EXPECT_EQ(order, (std::vector<std::string>{"Added 5 label=10", "Changed saved=15 label=15"}));
    EXPECT_EQ(gold->Value(), 15);
}

TEST_F(CurrencyTest, DecrementClampsAtZeroAndReportsTheAskedCount) {
    Saves::Get().AddLong("gold", 20);
    auto* gold = MakeGold();
    int64_t dec = 0;
    auto s = gold->Dec.Subscribe([&](int64_t c) { dec = c; });
    // 20 - 50 would be -30, so the balance stops at 0, while the event still carries 50 and not
    // the 20 taken.
    gold->Decrement(50);
    EXPECT_EQ(gold->Value(), 0);
    EXPECT_EQ(dec, 50);
    EXPECT_EQ(Saves::Get().GetLong("gold"), 0);
}

TEST_F(CurrencyTest, ScalesSumOrOneAndScaledAddReportsUnscaledCount) {
    auto* gold = MakeGold();
    EXPECT_EQ(gold->ScaleCurrency(), 1);
    EXPECT_TRUE(gold->TryAddScale(2));
    EXPECT_TRUE(gold->TryAddScale(3));
    EXPECT_FALSE(gold->TryAddScale(3));
    EXPECT_EQ(gold->ScaleCurrency(), 5);
    int64_t added = 0;
    auto s = gold->Added.Subscribe([&](int64_t c) { added = c; });
    // The scales 2 and 3 sum to 5, the second 3 having been refused, so 4 * 5 = 20 is added.
    gold->Add(4, true);
    EXPECT_EQ(gold->Value(), 20);
    EXPECT_EQ(added, 4);
    gold->RemoveScale(2);
    EXPECT_EQ(gold->ScaleCurrency(), 3);
    gold->ClearScale();
    EXPECT_EQ(gold->ScaleCurrency(), 1);
}

TEST_F(CurrencyTest, LoadsFromStoreShowsShortFormAndNotifiesOnceAtStart) {
    Saves::Get().AddLong("gold", 15300000);
    auto* gold = MakeGold();
    EXPECT_EQ(label->text, "15.3M");
    int raised = 0;
    auto s = gold->OnAddCurrencyEvent.Subscribe([&] { ++raised; });
    // The notification comes with the frames and not on waking, so a subscriber added after
    // MakeGold() still hears it.
    Frames(2);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(GoldCurrency::Instance(), gold);
    gold->SetValue(7);  // the setter shows but neither saves nor notifies
    EXPECT_EQ(label->text, "7");
    EXPECT_EQ(Saves::Get().GetLong("gold"), 15300000);
}

// Near the ends of the 64-bit range a wallet stops there; it never wraps to the other sign.
TEST_F(CurrencyTest, BalancesSaturateAtTheEndsOfTheRange) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t stored;
        bool add;  // Add(count) or Decrement(count)
        int64_t count;
        int64_t expected;
    };
    // Add may leave a negative balance and stops only at the ends of the range; Decrement also has
    // a floor of 0. Thus 5 - kMin exceeds the range and gives kMax, while -5 - kMax falls below it
    // and gives 0, not kMin.
    const Case cases[] = {
        {kMax - 10, true, 5, kMax - 5}, {kMax - 10, true, std::numeric_limits<int>::max(), kMax},
        {kMax, true, 1, kMax},          {kMin + 10, true, std::numeric_limits<int>::min(), kMin},
        {5, false, kMin, kMax},  // taking a negative amount adds it
        {-5, false, kMax, 0},    // the floor of a decrement is 0
        {kMax, false, -1, kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.add ? " + " : " - ") + std::to_string(c.count));
        // AddLong replaces the stored number. If it summed, the fourth case would start from kMax
        // + kMin + 10 = 9 and miss kMin.
        Saves::Get().AddLong("gold", c.stored);
        auto* gold = MakeGold();
        if (c.add)
            gold->Add(int(c.count), false);
        else
            gold->Decrement(c.count);
        EXPECT_EQ(gold->Value(), c.expected);
        EXPECT_EQ(Saves::Get().GetLong("gold"), c.expected);
        // Removed at once, so the next case's path "Gold" cannot find this wallet's label.
        engine->DestroyImmediate(&gold->gameObject());
    }
}

}  // namespace

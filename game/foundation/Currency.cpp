/*
 * Implements a balance that changes, redraws and saves itself, and two wallets that differ in
 * their instance slot and store key. Each Add or Decrement runs in a fixed order: balance, amount
 * event, label, save, general event, so OnAddCurrencyEvent listeners run after the save call.
 * Loading goes through SetValue, which redraws but neither saves nor raises an event.
 */
#include "foundation/Currency.hpp"

#include <algorithm>
#include <limits>

#include "foundation/FormatDigits.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
// Balances stop at the ends of the 64-bit range instead of wrapping to the other sign.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can overflow only when both operands share a sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Subtracting a negative number can only overflow upwards, hence the reversed test.
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
}  // namespace

void Currency::Serialize(engine::Archive& a) {
    a("_currency", _currency);
    a("scales", scales);
    a("_countCoin", _countCoin);
    a("_pulseText", _pulseText);
}

void Currency::Awake() {
    SetValue(Saves::Get().GetLong(StoreKey()));
}

// Listeners see the loaded balance once every object of the scene exists.
void Currency::Start() {
    OnAddCurrencyEvent.Raise();
}

// With scales 2 and 3, a scaled count of 10 adds 50 to the balance, while Added still carries 10.
// The unsigned multiplication wraps on overflow instead of being undefined.
void Currency::Add(int count, bool isScale) {
    // A 32-bit product, as the amounts are 32-bit.
    const int amount = isScale ? int(uint32_t(count) * uint32_t(ScaleCurrency())) : count;
    _currency = SaturatingAdd(_currency, amount);
    Added.Raise(count);
    UpdateView();
    SaveValue();
    OnAddCurrencyEvent.Raise();
}

void Currency::Decrement(int64_t count) {
    // Spending more than the balance is not refused: 30 minus 50 leaves 0, and Dec reports 50. A
    // caller that needs enough money must check Value first.
    _currency = std::max<int64_t>(0, SaturatingSub(_currency, count));
    Dec.Raise(count);
    UpdateView();
    SaveValue();
    OnAddCurrencyEvent.Raise();
}

void Currency::SetValue(int64_t value) {
    _currency = value;
    UpdateView();
}

std::string Currency::FormatCurrency() const {
    return FormatDigits::Format(_currency);
}

// Scales add up rather than multiply: 2 and 3 give 5. A sum of 0, as with no scales, counts as 1
// so that scaled income is not lost.
int Currency::ScaleCurrency() const {
    int sum = 0;
    for (int64_t s : scales) sum = int(uint32_t(sum) + uint32_t(int32_t(s)));
    return sum == 0 ? 1 : sum;
}

bool Currency::TryAddScale(int scale) {
    const bool added = std::find(scales.begin(), scales.end(), scale) == scales.end();
    if (added) scales.push_back(scale);
    ScaleChanged();
    return added;
}

void Currency::RemoveScale(int scale) {
    auto it = std::find(scales.begin(), scales.end(), scale);
    if (it != scales.end()) scales.erase(it);
}

void Currency::ClearScale() {
    scales.clear();
    ScaleChanged();
}

void Currency::UpdateView() {
    if (_countCoin) _countCoin->text = FormatDigits::Format(_currency);
    if (_pulseText) _pulseText->Pulse();
}

GoldCurrency* GoldCurrency::Instance() {
    return engine::Engine::Current().InstanceSlot<GoldCurrency>().Get();
}
void GoldCurrency::Awake() {
    engine::TakeSlotIfEmpty(this);
    // The override replaces the base Awake, so without this call the stored balance would not be
    // loaded.
    Currency::Awake();
}
void GoldCurrency::SaveValue() {
    // The literal must match StoreKey, which Awake reads from; change both together.
    Saves::Get().AddLong("gold", _currency);
}

GemCurrency* GemCurrency::Instance() {
    return engine::Engine::Current().InstanceSlot<GemCurrency>().Get();
}
void GemCurrency::Awake() {
    engine::TakeSlotIfEmpty(this);
    Currency::Awake();
}
void GemCurrency::SaveValue() {
    Saves::Get().AddLong("gem", _currency);
}

}  // namespace game

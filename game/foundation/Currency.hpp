/*
 * Declares a wallet base class that holds the balance and its multipliers, and two concrete
 * wallets. A derived class supplies the key to load from and the matching save step, while the
 * base decides when each is used.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/PulseUI.hpp"

namespace game {

// A wallet: the balance, saved after every change, shown on a label with a pulse.
class Currency : public engine::Component {
  public:
    // Raised after decreases as well as increases, and once at Start for the loaded balance. It
    // carries no amount, so listeners read Value.
    engine::Event<> OnAddCurrencyEvent;
    engine::Event<int64_t> Added;
    // Carries the amount asked for, which can exceed what the balance lost, since Decrement stops
    // at 0.
    engine::Event<int64_t> Dec;

    void Add(int count, bool isScale);
    void Decrement(int64_t count);
    int64_t Value() const { return _currency; }
    void SetValue(int64_t value);
    std::string FormatCurrency() const;
    int ScaleCurrency() const;
    bool TryAddScale(int scale);
    void RemoveScale(int scale);
    void ClearScale();
    void Serialize(engine::Archive& a) override;

  protected:
    virtual void UpdateView();
    virtual void SaveValue() = 0;
    // An optional hook, called by ClearScale and by TryAddScale even when the scale was already
    // present.
    virtual void ScaleChanged() {}
    virtual void UpdateScaleView() {}
    virtual const char* StoreKey() const = 0;
    void Awake() override;
    void Start() override;

    int64_t _currency = 0;
    std::vector<int64_t> scales;
    engine::Handle<engine::Text> _countCoin;
    engine::Handle<PulseUI> _pulseText;
};

class GoldCurrency : public Currency {
  public:
    RR_COMPONENT(GoldCurrency)
    static GoldCurrency* Instance();

  protected:
    void SaveValue() override;
    const char* StoreKey() const override { return "gold"; }
    void Awake() override;
};

class GemCurrency : public Currency {
  public:
    RR_COMPONENT(GemCurrency)
    static GemCurrency* Instance();

  protected:
    void SaveValue() override;
    const char* StoreKey() const override { return "gem"; }
    void Awake() override;
};

}  // namespace game

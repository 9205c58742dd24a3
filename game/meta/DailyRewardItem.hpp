#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "meta/Reward.hpp"

namespace game {

class BoxOpenCanvas;
class DailyRewardCanvas;
class TimerPanel;
struct EquipmentData;

// One day of the daily rewards. Day 0 is open from the start of a cycle; every other day opens
// when the time left in the cycle falls to its threshold. A claim stores the day's flag and its
// grant in one store transaction before anything is shown, so a process killed after it keeps
// the grant and never pays it again.
class DailyRewardItem : public engine::Component {
  public:
    RR_COMPONENT(DailyRewardItem)

    static std::string GetKey(int id);
    static std::string ValueKey(int id);

    bool IsGet() const { return _isGet; }
    void IsGet(bool value) { _isGet = value; }
    bool IsClose() const { return _isClose; }
    void IsClose(bool value) { _isClose = value; }
    bool IsOpen() const { return _isOpen; }
    void IsOpen(bool value) { _isOpen = value; }
    bool IsTime() const { return _isTime; }
    void IsTime(bool value) { _isTime = value; }
    void SetTime(float seconds) { _time = seconds; }
    void SetDailyRewardCanvas(DailyRewardCanvas* canvas);
    int GetOpenMinutes() const { return _openMinutes; }
    int GetId() const { return _id; }
    int GetCountValue() const { return _countValue; }

    // A new cycle: all four flags false, the claimed flag stored false.
    void Reset();
    // Open or locked by the window's time left; a claimed day stays as it is.
    void CheckState();
    virtual void InitItem();
    virtual void LoadSaves();
    virtual void UpdateView();
    // The claim button: only an open, unclaimed day. This base grants nothing.
    virtual void GetReward();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    // The authored amount of a new cycle.
    virtual int InitialValue() const { return 0; }
    // Marks the day claimed and runs `grant` in the same store transaction; false (and nothing
    // written) unless the day is open and unclaimed.
    bool Claim(const std::function<void()>& grant);
    void SetCountLabel();

    int _countValue = 0;

  private:
    bool Claimable() const { return _isOpen && !_isGet; }

    int _id = 0;
    int _openMinutes = 0;
    engine::Handle<engine::Text> _count, _day;
    engine::Handle<engine::GameObject> completedPanel, _getPanel;
    engine::Handle<TimerPanel> _timerPanel;
    engine::Handle<engine::Image> _background;
    std::string _defaultBackground, _completedBackground;
    // The background of a day waiting to be claimed; the default one when not set.
    std::string _openBackground;

    bool _isGet = false, _isClose = false, _isOpen = false, _isTime = false;
    float _time = 0;
    engine::Handle<DailyRewardCanvas> _dailyRewardCanvas;
    std::vector<engine::Subscription> _clicks;
};

// Gems, with a burst from the day.
class DailyRewardGemItem : public DailyRewardItem {
  public:
    RR_COMPONENT(DailyRewardGemItem)
    void GetReward() override;
    void Serialize(engine::Archive& a) override;

  protected:
    int InitialValue() const override { return _initGemValue; }

  private:
    int _initGemValue = 0;
};

// A chest of `_initCardCount` items of any rarity chests yield. The day is stored claimed
// before the chest screen opens; each item is stored at the tap that reveals it.
class DailyRewardChestItem : public DailyRewardItem {
  public:
    RR_COMPONENT(DailyRewardChestItem)
    void GetReward() override;
    void Serialize(engine::Archive& a) override;

  protected:
    int InitialValue() const override { return _initCardCount; }

  private:
    engine::Handle<BoxOpenCanvas> _boxOpenCanvas;
    int _initCardCount = 1;
};

// One item of a catalogue entry. It enters the inventory with the claim; the reward panel then
// shows it, and its tap adds nothing more.
class DailyRewardEquipmentItem : public DailyRewardItem {
  public:
    RR_COMPONENT(DailyRewardEquipmentItem)
    void GetReward() override;
    // Shows the item on the reward panel (already in the inventory).
    void SaveEquipmentItem(const EquipmentData& equipmentData, int id);
    // The entry's position in the catalogue, or -1 when the catalogue has no entry of that name.
    int CatalogueId() const;
    void Serialize(engine::Archive& a) override;

  protected:
    int InitialValue() const override { return _initCountValue; }

  private:
    const std::vector<EquipmentData>& Catalogue() const;

    int _initCountValue = 1;
    std::string _equipmentData;  // the catalogue entry's Name
    engine::Handle<BoxOpenCanvas> _boxOpenCanvas;
    Reward _reward;
};

}  // namespace game

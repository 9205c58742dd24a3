#pragma once

#include "equipment/EquipmentInfo.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/OpenEquipmentPanel.hpp"
#include "meta/BottomBar.hpp"
#include "tutors/TutorStep.hpp"

namespace game {

// Open the bag once it holds an item to wear, after the new-equipment window closes.
class OpenEquipmentTutor : public TutorStep {
  public:
    RR_COMPONENT(OpenEquipmentTutor)
    engine::GameObject* Target() const override { return _button.Get(); }
    // Waits until the bag tab shows, an item waits in the bag and no other step runs.
    void StartTutor();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void LockExtra(bool value) override { LockCamera(value); }

  private:
    engine::Routine WaitForBag();
    bool CanStart() const;

    engine::Handle<BottomBar> _bottomBar;
    engine::Handle<engine::GameObject> _button;
    engine::Handle<OpenEquipmentPanel> _openEquipmentPanel;
    engine::RoutineHandle _waitRoutine;
    engine::Subscription _closed, _pressed;
};

// Tap an item of the bag. The step holds the item by its unique id: the screen rebuilds its
// tiles whenever it opens.
class OpenEquipmentItemTutor : public TutorStep {
  public:
    RR_COMPONENT(OpenEquipmentItemTutor)
    engine::GameObject* Target() const override;
    void StartTutor();
    const std::string& PickedItem() const { return _equipmentItem; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void LockExtra(bool value) override { LockCamera(value); }
    bool TracksTarget() const override { return true; }
    // The information window opened (for the item pointed at, or another tile the player chose).
    bool Done() const override;
    void OnOpen() override;

  private:
    engine::Handle<TutorStep> _openEquipmentTutor;
    engine::Handle<EquipmentInfo> _equipmentInfo;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    std::string _equipmentItem;
    engine::Subscription _previous;
};

// Press the information window's wear button; the window equips the item.
class EquipItemTutor : public TutorStep {
  public:
    RR_COMPONENT(EquipItemTutor)
    static constexpr float kStartDelay = 0.2f;
    engine::GameObject* Target() const override { return _button.Get(); }
    void InvokeStartTutor();
    void SaveCompleted();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void LockExtra(bool value) override { LockCamera(value); }
    bool Ready() const override;

  private:
    engine::Handle<engine::GameObject> _button;
    engine::Handle<OpenEquipmentItemTutor> _openEquipmentItemTutor;
    engine::Handle<EquipmentInfo> _equipmentInfo;
    engine::Handle<EquipmentPanel> _equipmentPanel;
    engine::Handle<TutorStep> _openEquipmentTutor;
    engine::Subscription _previous, _pressed;
};

}  // namespace game

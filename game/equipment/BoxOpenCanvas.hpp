#pragma once

#include <functional>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "equipment/BoxItem.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Probability.hpp"

namespace game {

// The one chest-opening screen. Each tap on the chest reveals one item and stores it at once;
// after the last one the collected items show together, and a further tap closes the screen.
class BoxOpenCanvas : public engine::Component {
  public:
    RR_COMPONENT(BoxOpenCanvas)
    // Runs once, when the screen closes; may be empty.
    using Callback = std::function<void()>;

    // A chest of `count` items drawn from the entries open at the stored level up to rarity value
    // `indexRarity`. With nothing to draw the chest says it is empty and the first tap closes it.
    void Init(int count, Callback callback, int indexRarity);
    // The tap on the chest area.
    void OnOpen();
    void OnClose();
    void Reset();
    void AddProbability();
    void Show();
    void CreateItem(BoxItem& item);
    void SaveEquipmentItem(int id, const EquipmentData& equipmentData);

    engine::Image* GetIconChest() const { return _iconChest.Get(); }
    const std::vector<EquipmentData>& GetEquipmentDatas() const;
    int GetCount() const { return _count; }
    bool IsFastShow() const { return _isFastShow; }
    bool IsShowAll() const { return _isShowAll; }
    bool IsOpen() const;
    const ProbabilityMap& GetProbability() const { return _probability; }
    // The collected tiles, in reveal order; the ones already destroyed are skipped.
    std::vector<BoxItem*> Items() const;
    // The catalogue ids drawn since Init, in order.
    const std::vector<int>& DrawnIds() const { return _drawn; }
    engine::GameObject* ChestArea() const;

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Routine ShowAllItems();

    engine::Handle<engine::Animator> _boxAnimator;
    engine::Handle<engine::Text> _countItems;
    engine::Handle<engine::Image> _iconChest;
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::GameObject> _container;
    engine::Handle<BoxItem> _boxItem;
    engine::Handle<engine::Button> _chestButton;    // the chest area; its click is OnOpen
    engine::Handle<engine::GameObject> _emptyNote;  // shown for a chest with nothing to draw

    std::vector<engine::Handle<BoxItem>> _boxItems;
    ProbabilityMap _probability;
    std::vector<int> _drawn;
    int _count = 0;
    bool _isFastShow = false;
    bool _isShowAll = false;
    engine::RoutineHandle _showItemRoutine;
    Callback _callback;
    int _indexRarity = 0;
};

}  // namespace game

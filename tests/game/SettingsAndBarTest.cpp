/*
 * Drives the settings window, bottom bar, gold bonus button and debug panel from their shipped
 * templates, through clicks, toggles and direct calls. Each fixture first puts the needed saves,
 * sites or services in place, then builds its screen and runs a frame. The tests compare what is
 * shown with what is saved and with engine state such as mixer levels and game speed. The order
 * matters throughout, because screens are expected to pick up stored values when they are made.
 */
#include <cmath>

#include "MetaFixture.hpp"
#include "engine/audio/AudioModule.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/LocalizedText.hpp"
#include "meta/BottomBar.hpp"
#include "meta/DebugPanel.hpp"
#include "meta/RewardGoldBonusButton.hpp"
#include "meta/SettingsCanvas.hpp"
#include "meta/UpgradeItem.hpp"
#include "meta/UpgradePanel.hpp"
#include "services/AdsManager.hpp"
#include "services/AnalyticsManager.hpp"
#include "services/TimeModule.hpp"

namespace {

using game::SettingsCanvas;

class SettingsTest : public MetaFixture {
  protected:
    // The language is stored before the screen is made, so the texts start in English whatever the
    // default. A test that needs other stored values must write them before calling this.
    SettingsCanvas* Settings() {
        saves().AddString("Language", "English");
        auto* s = Screen<SettingsCanvas>("templates/SettingsScreen", "SettingsScreen",
                                         {{"type", "SettingsCanvas"}});
        Frames(1);
        return s;
    }
    // An unknown parameter fails the test with its name and returns 0, so a typing error can't
    // pass for a level.
    float Db(const char* param) {
        float v = 0;
        EXPECT_TRUE(engine->Module<engine::AudioModule>().mixer().GetFloat(param, v)) << param;
        return v;
    }
    engine::Slider* SliderAt(const char* path) {
        return engine->Find(path)->GetComponent<engine::Slider>();
    }
};

TEST_F(SettingsTest, VolumesDriveTheMixerAndAreSavedWhenTheWindowCloses) {
    saves().AddFloat("sound_value", 1);
    saves().AddFloat("sfx_value", 1);
    SettingsCanvas* settings = Settings();
    settings->OnOpen();
    // Half volume is 20 * log10(0.5) = -6.02 dB, and the one effects slider must set all three
    // mixer groups to it.
    SliderAt("SettingsScreen/Window/Panel/Effects/Slider")->SetValue(0.5f);
    for (const char* p : {"UIParam", "UnitsParam", "VFXParam"})
        EXPECT_NEAR(Db(p), -6.02f, 0.01f) << p;
    SliderAt("SettingsScreen/Window/Panel/Music/Slider")->SetValue(0);
    EXPECT_FLOAT_EQ(Db("MusicParam"), engine::VolumeToDecibels(0)) << "silent, as at boot";
    // The logarithm of 0 is minus infinity, so silence must be a finite floor instead.
    EXPECT_TRUE(std::isfinite(Db("MusicParam")));
    // The mixer has already changed by now, but the file keeps the old value until OnClose.
    EXPECT_FLOAT_EQ(saves().GetFloat("sfx_value"), 1) << "saved only at close";
    settings->OnClose();
    EXPECT_FLOAT_EQ(saves().GetFloat("sfx_value"), 0.5f);
    EXPECT_FLOAT_EQ(saves().GetFloat("sound_value"), 0);
}

TEST_F(SettingsTest, TheLanguageSwitchChangesEveryShownTextAtOnce) {
    SettingsCanvas* settings = Settings();
    // Counts the signal across both switches: English to Russian and back makes 2.
    int changed = 0;
    auto sub = settings->LanguageChanged.Subscribe([&] { ++changed; });
    settings->OnOpen();
    const char* title = "SettingsScreen/Window/Panel/Title";
    const char* speed = "SettingsScreen/Window/Panel/Battery/Switch/Label";
    EXPECT_EQ(TextOf(title), "Settings");
    EXPECT_EQ(TextOf(speed), "Off");
    // No frame runs between the switch and the checks, so the texts must change within the call
    // itself.
    settings->SetNewLanguage();
    EXPECT_EQ(saves().GetString("Language"), "Russian");
    EXPECT_EQ(TextOf(title), "Настройки");
    EXPECT_EQ(TextOf(speed), "Выкл") << "a text written in code follows too";
    EXPECT_EQ(engine->Find("SettingsScreen/Window/Panel/Language/Switch/Flag")
                  ->GetComponent<engine::Image>()
                  ->sprite,
              "ui/icon_lang_ru");
    settings->SetNewLanguage();
    EXPECT_EQ(TextOf(title), "Settings");
    EXPECT_EQ(changed, 2);
}

TEST_F(SettingsTest, LinksOpenThroughTheApplicationWithTheSubjectEscaped) {
    SettingsCanvas* settings = Settings();
    Click("SettingsScreen/Window/Panel/Links/Support");
    Click("SettingsScreen/Window/Panel/Links/Privacy");
    settings->OpenOtherGame();
    const auto& urls = engine->application.openedUrls;
    // Must be an ASSERT, since the three entries are indexed next. Their order is the order of the
    // clicks.
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0], "mailto:support@rampartriot.games?subject=Support%20Rampart%20Riot");
    EXPECT_EQ(urls[1], "https://rampartriot.games/privacy");
    EXPECT_EQ(urls[2], "https://rampartriot.games/store");
    // Letters, digits and "-", "_", ".", "*" stay as they are. A space becomes %20 and a real plus
    // %2B, so the two can't be confused. Other text is escaped byte by byte in UTF-8: "é" is two
    // bytes and gives %C3%A9.
    const std::pair<const char*, const char*> escapes[] = {{"a b+c", "a%20b%2Bc"},
                                                           {"x&y=z?", "x%26y%3Dz%3F"},
                                                           {"été", "%C3%A9t%C3%A9"},
                                                           {"A-z_0.9*", "A-z_0.9*"}};
    for (const auto& [in, out] : escapes) EXPECT_EQ(SettingsCanvas::MyEscapeURL(in), out) << in;
}

TEST_F(SettingsTest, SpeedAndBatterySaverAreStoredAndApplied) {
    SettingsCanvas* settings = Settings();
    // With nothing stored the screen applies 1x without writing it.
    EXPECT_EQ(engine->time.speed, 1);
    EXPECT_TRUE(saves().GetString(SettingsCanvas::SpeedKey).empty()) << "nothing written at start";
    Click("SettingsScreen/Window/Panel/Speed/Switch");
    EXPECT_EQ(saves().GetInt(SettingsCanvas::SpeedKey), 2);
    EXPECT_EQ(engine->time.speed, 2);
    EXPECT_EQ(TextOf("SettingsScreen/Window/Panel/Speed/Switch/Label"), "2x");
    // Speed 2 runs two whole game frames for each one displayed, so the return value is the count
    // of frames run.
    EXPECT_EQ(engine->DisplayFrame(1.0f / 60), 2) << "two game frames a display frame";
    Click("SettingsScreen/Window/Panel/Battery/Switch");
    EXPECT_TRUE(saves().GetBool(SettingsCanvas::BatterySaverKey));
    EXPECT_EQ(engine->time.targetFrameRate, 30);
    (void)settings;
    // Speed belongs to the level's screen and falls back to 1 with it, while the saved 2 stays for
    // the next screen.
    DropScreen();
    EXPECT_EQ(engine->time.speed, 1) << "outside the level the game runs at 1x";
    Settings();
    EXPECT_EQ(engine->time.speed, 2) << "the next level starts at the stored speed";
    EXPECT_EQ(engine->time.targetFrameRate, 30);
}

class BottomBarTest : public MetaFixture {
  protected:
    // The level's site names, as the shipped upgrade screen lists them; the second tower stays
    // closed.
    void SetUp() override {
        MetaFixture::SetUp();
        for (int id = 1; id <= 3; ++id) Site(id, 3);
        // Stored before the towers are made, so that tower 1 comes up open. Tower 2 has no such
        // key and stays closed.
        saves().AddBool("tower_1_open", true);
        MakeTower({0, -8, 0}, {}, 1);
        MakeTower({3, -8, 0}, {}, 2);
    }
    // The upgrade and store screens are made first, so they exist by the time the bar is built and
    // runs its first frame.
    game::BottomBar* Bar() {
        Screen<game::UpgradePanel>("templates/UpgradeScreen", "UpgradeScreen",
                                   {{"type", "UpgradePanel"}});
        Screen<engine::RectTransform>("templates/StoreScreen", "StoreScreen",
                                      {{"type", "RectTransform"}});
        auto* bar = Screen<game::BottomBar>("templates/BottomBar", "BottomBarScreen",
                                            {{"type", "RectTransform"}});
        Frames(1);
        return bar;
    }
};

TEST_F(BottomBarTest, OneTabAtATimeAndTheDungeonNoticeLeadsBackToBattle) {
    game::BottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // Index 2 is the battle tab, selected from the start.
    EXPECT_EQ(bar->Selected(), 2);
    // Collects all selected tabs instead of asking for one, so a tab left on by mistake would show
    // as {1, 2}.
    auto selected = [&] {
        std::vector<int> on;
        for (size_t i = 0; i < bar->Buttons().size(); ++i)
            if (bar->Buttons()[i]->Selected()) on.push_back(int(i));
        return on;
    };
    EXPECT_EQ(selected(), std::vector<int>{2});
    engine->Find("BottomBar/Store")->GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(selected(), std::vector<int>{1});
    // The dungeon tab does become selected, but it opens a notice, and closing that notice is what
    // moves the selection back to 2.
    engine->Find("BottomBar/Dungeon")->GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(selected(), std::vector<int>{4});
    ASSERT_TRUE(Shown("WaitUpdate/Window"));
    Click("WaitUpdate/Window/Panel/Close");
    EXPECT_FALSE(Shown("WaitUpdate/Window"));
    EXPECT_EQ(selected(), std::vector<int>{2}) << "back to the battle";
    // Gives the icon's movement time to finish. The position and the 1.1 scale are the resting
    // state of a selected tab.
    Frames(20);
    EXPECT_NEAR(engine->Find("BottomBar/BattleTab/Icon")
                    ->GetComponent<engine::RectTransform>()
                    ->anchoredPosition()
                    .y,
                -59.8f, 0.01f);
    EXPECT_FLOAT_EQ(engine->Find("BottomBar/BattleTab/Icon")->transform.localScale.x, 1.1f);
}

// The upgrade tab's dot shows while some upgrade is affordable; it follows the gold.
TEST_F(BottomBarTest, TheUpgradeDotFollowsTheGold) {
    // Left unbought, this item would light the dot at 150 and hide the threshold of 180 under
    // test.
    saves().AddBool("upgrade_item_0_is_buy", true);  // the cheapest (150) is bought already
    Frames(1);
    Bar();
    Frames(2);
    auto* upgrades = engine->Find("BottomBar/Upgrades")->GetComponent<game::UpgradeButton>();
    ASSERT_NE(upgrades, nullptr);
    gold->SetValue(0);
    // One below the threshold, then exactly on it, then one below again: having just enough gold
    // counts as affordable. No frame runs in between, so the dot must react to the change of gold
    // itself.
    gold->Add(179, false);
    EXPECT_FALSE(upgrades->AlertShown());
    gold->Add(1, false);  // 180: the construction of the closed tower
    EXPECT_TRUE(upgrades->AlertShown());
    gold->Decrement(1);
    EXPECT_FALSE(upgrades->AlertShown());
}

class GoldBonusTest : public MetaFixture {
  protected:
    void SetUp() override {
        MetaFixture::SetUp();
        engine->CreateObject("TimeModule").AddComponent<game::TimeModule>();
        engine->CreateObject("Analytics").AddComponent<game::AnalyticsManager>();
        ads = engine->CreateObject("Ads").AddComponent<game::AdsManager>();
        // Set before the button exists, so Watch pays within the click and no ad has to run.
        ads->SetIsDebug(true);  // every ad granted at once
        // The two sites earn 3 and 5, and the button lists both barracks, so the bonus is (3 + 5)
        // * 75 = 600.
        Site(0, 3);
        Site(1, 5);
        Frames(1);
        button = Screen<game::RewardGoldBonusButton>(
            "templates/GoldBonus", "GoldBonus",
            {{"type", "RewardGoldBonusButton"}, {"_barracks", {"Barrack_0", "Barrack_1"}}});
        Frames(1);
    }
    game::AdsManager* ads = nullptr;
    game::RewardGoldBonusButton* button = nullptr;
};

TEST_F(GoldBonusTest, OfferedEveryTwoMinutesForSeventyFiveTimesTheRewardAndGoneSixtySecondsLater) {
    ASSERT_NE(button, nullptr);
    // 119 seconds is just short of the two minutes. The next 1.5 lead to 120.5, so the offer is
    // then about half a second old.
    engine->RunFor(119);
    EXPECT_FALSE(button->IsOffered());
    engine->RunFor(1.5);
    ASSERT_TRUE(button->IsOffered());
    EXPECT_EQ(button->Amount(), 600);
    EXPECT_EQ(TextOf("GoldBonus/Button/Reward"), "+600");
    // The offer is now about 58.5 seconds old and must still stand, with some of its fill left.
    engine->RunFor(58);
    EXPECT_TRUE(button->IsOffered());
    EXPECT_GT(button->Fill(), 0.0f);
    // Frozen game time does not keep an offer alive.
    engine->time.timeScale = 0;
    // Adds two seconds of real time and none of game time. The offer reaches about 60.5 seconds
    // and ends, which it would not do if it were counted in scaled time.
    engine->RunFor(2);
    engine->time.timeScale = 1;
    EXPECT_FALSE(button->IsOffered());
    EXPECT_FALSE(Shown("GoldBonus/Button"));
}

TEST_F(GoldBonusTest, TheAdPaysTheBonusOnce) {
    engine->RunFor(121);
    ASSERT_TRUE(button->IsOffered());
    Click("GoldBonus/Button");
    ASSERT_TRUE(Shown("GoldBonus/Window"));
    // The close button is held back at first and must have appeared 2.6 seconds later.
    EXPECT_FALSE(Shown("GoldBonus/Window/Panel/Close"));
    engine->RunFor(2.6);
    EXPECT_TRUE(Shown("GoldBonus/Window/Panel/Close"));
    const int64_t before = gold->Value();  // the warriors earn on their own meanwhile
    Click("GoldBonus/Window/Panel/Watch");
    // The second click comes when the bonus is already paid. Paying again would make the
    // difference 1200.
    Click("GoldBonus/Window/Panel/Watch");
    EXPECT_EQ(gold->Value() - before, 600);
    EXPECT_FALSE(button->IsOffered());
    EXPECT_FALSE(Shown("GoldBonus/Window"));
}

class DebugPanelTest : public MetaFixture {
  protected:
    game::DebugPanel* Panel() {
        auto* p = Screen<game::DebugPanel>("templates/DebugPanel", "DebugPanel",
                                           {{"type", "DebugPanel"}});
        Frames(1);
        return p;
    }
    // Sets the field's text without applying it. OnGetLevel is what reads it.
    void Type(const std::string& text) {
        engine->Find("DebugPanel/Window/Panel/Level/Field")
            ->GetComponent<engine::InputField>()
            ->SetText(text);
    }
    // Reads the text as drawn, so the checks cover what the player sees and not just the stored
    // index.
    std::string Field() { return TextOf("DebugPanel/Window/Panel/Level/Field/Text"); }
};

TEST_F(DebugPanelTest, LevelChoiceStaysWithinTheFirstThree) {
    ASSERT_TRUE(game::DebugPanel::Available()) << "the test build has the debug panel";
    game::DebugPanel* p = Panel();
    struct Step {
        const char* action;
        const char* typed;
        int index;
        bool taken;  // the field then shows index + 1
    };
    // The steps share one panel, so each starts from the index the last one left. Stepping stops
    // at 0 and 2. A typed number is taken as the index itself and held to that range: "7" gives 2,
    // "-3" gives 0, and "1" gives index 1, after which the field shows "2". Text that is not
    // wholly a number is refused, keeping the index and the typed text.
    const Step steps[] = {{"prev", "", 0, true},    {"next", "", 1, true},
                          {"next", "", 2, true},    {"next", "", 2, true},
                          {"take", "7", 2, true},   {"take", "1", 1, true},
                          {"take", "-3", 0, true},  {"take", "abc", 0, false},
                          {"take", "2x", 0, false}, {"take", "", 0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + s.typed);
        if (std::string(s.action) == "prev") p->OnPrevLevel();
        if (std::string(s.action) == "next") p->OnNextLevel();
        if (std::string(s.action) == "take") {
            Type(s.typed);
            p->OnGetLevel();
        }
        EXPECT_EQ(p->LevelValue(), s.index);
        EXPECT_EQ(Field(), s.taken ? std::to_string(s.index + 1) : std::string(s.typed));
    }
    // Starts at -1, so that a callback passing level 0 can be told from no callback.
    int moved = -1;
    game::DebugPanel::LevelChange(*engine) = [&](int level) { moved = level; };
    p->OnRestartLevel();
    // 0 is the index left by "-3", which the refused entries after it did not change.
    EXPECT_EQ(moved, 0);
}

TEST_F(DebugPanelTest, ItemsFpsPanelAndGold) {
    game::DebugPanel* p = Panel();
    const auto& items = p->Items();
    ASSERT_FALSE(items.empty());
    const auto& catalogue = game::EquipmentCatalogue::Load(*engine);
    // One item for each catalogue entry, so none is missing or listed twice without the count
    // changing.
    EXPECT_EQ(items.size(), catalogue.Entries().size());
    // Compares neighbours with >=, so entries of equal rarity may stand in any order.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_GE(int(catalogue.Entry(items[i - 1]->GetId())->Rarity),
                  int(catalogue.Entry(items[i]->GetId())->Rarity))
            << "highest rarity first";
    const int id = items.back()->GetId();
    // Adding the same item twice must give two separate copies, numbered 0 and 1, each with a
    // rarity of its own.
    items.back()->OnAdd();
    items.back()->OnAdd();
    // Made after the adds, so it shows what the panel wrote to the saves.
    game::Inventory inventory(saves());
    EXPECT_EQ(inventory.Count(id), 2);
    EXPECT_TRUE(inventory.Rarity(game::Inventory::UniqueId(id, 0)).has_value());
    EXPECT_TRUE(inventory.Rarity(game::Inventory::UniqueId(id, 1)).has_value());

    EXPECT_FALSE(Shown("DebugPanel/Fps"));
    Click("DebugPanel/Window/Panel/FpsToggle");
    EXPECT_TRUE(saves().GetBool(game::DebugPanel::FpsPanelKey));
    EXPECT_EQ(TextOf("DebugPanel/Window/Panel/FpsToggle/Label"), "ON");
    gold->SetValue(0);
    Click("DebugPanel/Window/Panel/Gold/Add1K");
    EXPECT_EQ(gold->Value(), 1000);

    // The panel is built again and not clicked, so the Fps display can come only from the stored
    // flag. The earlier panel and its items must not be used past this point.
    Reboot();
    Panel();
    EXPECT_TRUE(Shown("DebugPanel/Fps")) << "the flag holds across a restart";
}

}  // namespace

/*
 * Checks that a label shows its key's text in the current language and changes with the language,
 * using the engine's own localization table.
 */
#include <gtest/gtest.h>

#include "GameFixture.hpp"
#include "engine/Localization.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/LocalizedText.hpp"

namespace {

class LocalizedTextTest : public GameFixture {};

TEST_F(LocalizedTextTest, ShowsItsKeyInTheCurrentLanguageAndFollowsAChange) {
    auto& table = engine->Module<engine::Localization>();
    table.LoadTable("Localization");
    ASSERT_TRUE(table.SetLanguage("English"));
    engine::GameObject& label = engine->CreateObject("Title");
    auto* text = label.AddComponent<engine::Text>();
    engine::Json fields{{"_key", "victory"}};
    label.AddComponent<game::LocalizedText>();
    auto* localized = label.GetComponent<game::LocalizedText>();
    ASSERT_NE(localized, nullptr);
    engine::Archive load = engine::Archive::ForLoad(fields, "test", "Title", nullptr);
    localized->Serialize(load);
    // The key was loaded after the component was added, so the label is switched off and on to
    // take it up.
    label.SetActive(false);
    label.SetActive(true);
    EXPECT_EQ(text->text, "Victory!");
    ASSERT_TRUE(table.SetLanguage("Russian"));
    // No toggle this time: the language change alone must reach the label.
    EXPECT_EQ(text->text, "Победа!");
}

}  // namespace

/*
 * Tests the atlas loader, the check that an atlas holds the pictures the game content asks for,
 * and the scan that collects those requests. The first group writes a tiny one-page atlas to a
 * temporary folder, then loads it whole, damaged, or against a small content tree. The scan is
 * tested on hand-written content files whose expected names are listed in full. The last group
 * compiles only when RR_TEST_ATLAS_DIR is defined and runs against the atlases from the build,
 * once per scale. There the scan's output feeds straight into the atlas check, so content and art
 * are compared with each other.
 */
#include "engine/Atlas.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "TestFolder.hpp"
#include "engine/Archive.hpp"
#include "engine/Picture.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, so tests can write nested paths such as
// templates/Hero.json directly. The stream is a temporary that closes at the end of its statement,
// so the text is on file before the next read. Binary mode keeps PNG bytes unchanged on every
// platform.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Returns the raw bytes, or an empty string if the file can't be opened.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-page atlas of two pictures in a folder of its own.
class AtlasFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir);
        // Three bytes per pixel make this an opaque RGB page, which lets the load test see the
        // widening to RGBA.
        Write(dir / "atlas_2x_0.png",
              EncodePicture({32, 16, std::vector<uint8_t>(32 * 16 * 3, 200)}));
        // Both pictures fit the 32x16 page: body covers x 2 to 11, and panel starts at 14 and ends
        // at 14 + 16 = 30. Only panel has a slice, so body shows the default. The damage cases
        // search for exact pieces of this text, so a change in spacing or numbers here must be
        // repeated there.
        Write(index, R"({"version": 1, "scale": 2,
          "pages": [{"file": "atlas_2x_0.png", "width": 32, "height": 16}],
          "pictures": {
            "Hero/body": {"page": 0, "x": 2, "y": 2, "w": 10, "h": 12, "pivot": [0.5, 0.1]},
            "ui/panel": {"page": 0, "x": 14, "y": 2, "w": 16, "h": 12, "pivot": [0.5, 0.5],
                         "slice": [4, 3, 4, 5]}},
          "skeletons": {"Hero": {"body": [0, 0], "weapon": [5.5, 9]}}})");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The error Load throws, or none.
    std::optional<AtlasError> LoadError() {
        // Only AtlasError is caught; an exception of another type escapes and fails the test,
        // which holds the loader to a single error type.
        try {
            Atlas::Load(index);
        } catch (const AtlasError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Must stay declared before index and page, because members are initialised in declaration
    // order and both paths are built from it.
    fs::path dir = TestFolder("atlas");
    fs::path index = dir / "atlas_2x.json";
    fs::path page = dir / "atlas_2x_0.png";
};

TEST_F(AtlasFixture, LoadsRegionsPagesAndSlotAnchors) {
    const Atlas atlas = Atlas::Load(index);
    EXPECT_EQ(atlas.scale(), 2);
    ASSERT_EQ(atlas.pages().size(), 1u);
    EXPECT_EQ(atlas.pages()[0].rgba.size(), 32u * 16 * 4);
    EXPECT_EQ(atlas.pages()[0].rgba[3], 255);  // opaque RGB page widened to RGBA

    const AtlasRegion* body = atlas.Find("Hero/body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ((std::array{body->x, body->y, body->width, body->height}),
              (std::array{2, 2, 10, 12}));
    EXPECT_EQ(body->pivot, (Vec2{0.5f, 0.1f}));
    // The index gives body no slice, so all four borders are expected to be zero.
    EXPECT_EQ(body->slice, (std::array<int, 4>{}));
    EXPECT_EQ(atlas.Find("ui/panel")->slice, (std::array{4, 3, 4, 5}));
    // Lookup takes the full name with its folder; the last part alone finds nothing.
    EXPECT_EQ(atlas.Find("body"), nullptr);
    EXPECT_EQ(atlas.Names(), (std::vector<std::string>{"Hero/body", "ui/panel"}));

    ASSERT_NE(atlas.Slots("Hero"), nullptr);
    EXPECT_EQ(atlas.Slots("Hero")->at("weapon"), (Vec2{5.5f, 9}));
    EXPECT_EQ(atlas.Slots("Orc"), nullptr);
}

// Every way the atlas files can be broken is one error that names the file at fault.
TEST_F(AtlasFixture, BrokenFilesAreOneErrorNamingTheFile) {
    // Replaces the first match only, so the search text must be long enough to hit the intended
    // entry. The assertion leaves just this lambda, but it still marks the test as failed when the
    // text isn't there.
    auto editIndex = [this](const std::string& from, const std::string& to) {
        std::string text = Read(index);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        Write(index, text.replace(at, from.size(), to));
    };
    // The damage runs on a fresh atlas; pageAtFault then chooses which path the error must carry,
    // and problem is a part of the expected message, not the whole of it.
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool pageAtFault;
        const char* problem;
    };
    // Each entry breaks one thing. Cutting 20 bytes off the page removes PNG's 12-byte end chunk
    // and part of the chunk before it but keeps the signature, so the page counts as damaged
    // rather than "not a PNG". Moving panel to x 20 makes it end at 20 + 16 = 36, past the page
    // width of 32.
    const std::vector<Case> cases = {
        {"index missing", [&] { fs::remove(index); }, false, "index is missing"},
        {"index cut short", [&] { Write(index, Read(index).substr(0, 80)); }, false, "not JSON"},
        {"page missing", [&] { fs::remove(page); }, true, "page is missing"},
        {"page not a PNG", [&] { Write(page, "GIF89a"); }, true, "not a PNG"},
        {"page cut short", [&] { Write(page, Read(page).substr(0, Read(page).size() - 20)); }, true,
         "damaged page"},
        {"page of another size", [&] { editIndex("\"height\": 16", "\"height\": 20"); }, true,
         "the index says 32x20"},
        {"picture past the page edge", [&] { editIndex("\"x\": 14", "\"x\": 20"); }, false,
         "ui/panel lies outside its page atlas_2x_0.png"},
        {"picture on no page", [&] { editIndex("\"page\": 0, \"x\": 2", "\"page\": 1, \"x\": 2"); },
         false, "Hero/body is on page 1"},
        {"picture without a size", [&] { editIndex("\"w\": 10, ", ""); }, false,
         "picture Hero/body has no valid \"w\""},
        {"page outside the folder",
         [&] { editIndex("\"file\": \"atlas_2x_0.png\"", "\"file\": \"../x.png\""); }, false,
         "not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the index and the page, since the previous case left one of them broken or
        // deleted. Without this the damage would pile up and a later case could report an earlier
        // fault.
        SetUp();
        c.damage();
        const auto error = LoadError();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file, c.pageAtFault ? page.string() : index.string());
        EXPECT_NE(std::string(error->what()).find(error->file), std::string::npos);
        EXPECT_NE(error->problem.find(c.problem), std::string::npos) << error->problem;
    }
}

TEST_F(AtlasFixture, RequireNamesEveryMissingPictureAndWhoAsks) {
    const Atlas atlas = Atlas::Load(index);
    EXPECT_NO_THROW(atlas.Require({{"Hero/body", "a"}, {"ui/panel", "b"}}));
    try {
        // Two of the three requests are missing, so the message must count 2, list each with its
        // asker in brackets, and leave out Hero/body, which is present.
        atlas.Require({{"Hero/body", "a"},
                       {"arrow", "templates/Arrow.json: sprite"},
                       {"Hero/hat_gold", "animations/skeletons/Hero.json: skin gold, slot hat"}});
        FAIL() << "no error";
    } catch (const AtlasError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("2 pictures"), std::string::npos) << what;
        EXPECT_NE(what.find("arrow (templates/Arrow.json: sprite)"), std::string::npos) << what;
        EXPECT_NE(what.find("Hero/hat_gold (animations/skeletons/Hero.json: skin gold, slot hat)"),
                  std::string::npos)
            << what;
        EXPECT_EQ(what.find("Hero/body"), std::string::npos) << what;
    }
}

TEST_F(AtlasFixture, LoadForScreenPicksTheScaleAndChecksTheContent) {
    // Lives inside the fixture's folder, so TearDown removes it as well.
    const fs::path content = dir / "content";
    Write(content / "templates/Hero.json",
          R"({"components": [{"type": "Image", "sprite": "ui/panel"}]})");
    // Density 1.5 rounds up to scale 2, the only index in the folder. The content asks for
    // ui/panel, which exists, so the throw on the next line comes from the absent 3x index and not
    // from the content check.
    EXPECT_EQ(Atlas::LoadForScreen(dir, 1.5f, content).scale(), 2);
    EXPECT_THROW(Atlas::LoadForScreen(dir, 3, content), AtlasError);  // no 3x index here
    Write(content / "templates/Hero.json",
          R"({"components": [{"type": "Image", "sprite": "ui/gone"}]})");
    try {
        Atlas::LoadForScreen(dir, 2, content);
        FAIL() << "no error";
    } catch (const AtlasError& e) {
        EXPECT_NE(std::string(e.what()).find("ui/gone (templates/Hero.json: sprite)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(AtlasScaleTest, DensityPicksTheSmallestScaleNotBelowIt) {
    // Densities just above a step go up, as 1.01 does to 2, while 0.5 stays at the lowest scale 1
    // and 4.5 is held at the highest, 3.
    const std::vector<std::pair<float, int>> cases = {{0.5f, 1}, {1, 1}, {1.01f, 2}, {2, 2},
                                                      {2.5f, 3}, {3, 3}, {4.5f, 3}};
    for (auto [density, scale] : cases) EXPECT_EQ(Atlas::ScaleFor(density), scale) << density;
    EXPECT_EQ(Atlas::IndexFile("art", 2), fs::path("art") / "atlas_2x.json");
}

TEST(ContentPicturesTest, FindsSkinAttachmentsAndPictureFieldsOnly) {
    const fs::path dir = TestFolder("content-pictures");
    // Names from a skeleton file get its stem as a prefix, so hat_gold becomes Hero/hat_gold. The
    // slot's own attachment "x" is not expected in the result, nor is the empty name, which shows
    // nothing in that slot.
    Write(dir / "animations/skeletons/Hero.json",
          R"({"slots": [{"name": "body", "attachment": "x"}],
      "skins": {"default": {"body": "body"}, "gold": {"hat": "hat_gold"}},
      "animations": {"build": {"duration": 1, "attachments": [
        {"time": 0, "slot": "body", "name": "scaffold"}, {"time": 0, "slot": "body", "name": ""}]}}})");
    // The _icon and _critIcon values are decoys that must not be reported as pictures, and the
    // empty sprite must be skipped. A list such as _emojis yields one request per element.
    Write(dir / "templates/Unit.json", R"({"name": "Unit", "components": [
        {"type": "Barrack", "_icon": "Icon", "_critIcon": "CritIcon"},
        {"type": "EmojiPanel", "_emojis": ["emoji_a", "emoji_b"]},
        {"type": "CustomButton", "_canPressSprite": "ui/on", "_notPressSprite": "ui/off"}],
      "children": [{"name": "Icon", "components": [{"type": "SpriteRenderer", "sprite": "arrow"},
                                                    {"type": "Image", "sprite": ""}]}]})");
    // Only the sprite property counts; _projectile holds a template path.
    Write(dir / "levels/L.tmj", R"({"layers": [{"objects": [{"name": "Icon", "properties": [
        {"name": "sprite", "type": "string", "value": "ground/tree"},
        {"name": "_projectile", "type": "string", "value": "templates/Arrow"}]}]}]})");
    Write(dir / "equipment/Catalogue.json", R"({"views": [{"Background": "equipment/bg",
        "RarePanel": "equipment/banner", "RarePanelTextColor": "#fff"}],
        "entries": [{"Name": "item", "Icon": "equipment/sword", "NameSkin": "arm_1_sword"}]})");
    // Sets drop repeats and order, so the comparison is about which names are found, not how often
    // or in what sequence.
    std::set<std::string> names, askers;
    for (const PictureRef& r : ContentPictures(dir)) {
        names.insert(r.name);
        askers.insert(r.askedBy);
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"Hero/body", "Hero/hat_gold", "Hero/scaffold", "emoji_a",
                                     "emoji_b", "ui/on", "ui/off", "arrow", "ground/tree",
                                     "equipment/bg", "equipment/banner", "equipment/sword"}));
    EXPECT_TRUE(askers.count("animations/skeletons/Hero.json: skin gold, slot hat"));
    EXPECT_TRUE(askers.count("animations/skeletons/Hero.json: animation build, attachments"));
    EXPECT_TRUE(askers.count("levels/L.tmj: sprite"));
    EXPECT_TRUE(askers.count("templates/Unit.json: _emojis"));

    // Written last because one unreadable file makes the whole scan throw.
    Write(dir / "templates/Broken.json", "{\"name\": ");
    EXPECT_THROW(ContentPictures(dir), ContentError);
    fs::remove_all(dir);
}

#ifdef RR_TEST_ATLAS_DIR

// The atlases the build made from content/art.
class BuiltAtlasTest : public ::testing::TestWithParam<int> {};

TEST_P(BuiltAtlasTest, HoldsEveryPictureTheContentAsksFor) {
    const Atlas atlas = Atlas::Load(Atlas::IndexFile(RR_TEST_ATLAS_DIR, GetParam()));
    EXPECT_EQ(atlas.scale(), GetParam());
    const auto wanted = ContentPictures(RR_TEST_CONTENT_DIR);
    // Guards against an empty or nearly empty scan, with which the Require check below would pass
    // without proving anything.
    EXPECT_GT(wanted.size(), 50u);
    EXPECT_NO_THROW(atlas.Require(wanted));

    // Every slot of every skeleton has an anchor for its attachments.
    for (const auto& e :
         fs::directory_iterator(fs::path(RR_TEST_CONTENT_DIR) / "animations/skeletons")) {
        // The file stem is the key for the anchors: Hero.json is looked up as "Hero".
        const std::string skeleton = e.path().stem().string();
        const auto* slots = atlas.Slots(skeleton);
        ASSERT_NE(slots, nullptr) << skeleton;
        std::ifstream in(e.path());
        const Json data = Json::parse(in);
        for (const auto& slot : data["slots"])
            EXPECT_TRUE(slots->count(slot["name"].get<std::string>()))
                << skeleton << " slot " << slot["name"];
    }
}

TEST_P(BuiltAtlasTest, NamesMatchTheListForOtherScreens) {
    const Atlas atlas = Atlas::Load(Atlas::IndexFile(RR_TEST_ATLAS_DIR, GetParam()));
    std::istringstream list(Read(fs::path(RR_TEST_CONTENT_DIR) / "art" / "Pictures.txt"));
    std::vector<std::string> listed;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') listed.push_back(line);
    // Vectors compare position by position and Names is expected in sorted order, so the list file
    // itself may be in any order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(atlas.Names(), listed) << "content/art/Pictures.txt is out of date";
}

TEST_P(BuiltAtlasTest, PicturesDoNotOverlapAndScaleWithTheAtlas) {
    const Atlas atlas = Atlas::Load(Atlas::IndexFile(RR_TEST_ATLAS_DIR, GetParam()));
    const Atlas base = Atlas::Load(Atlas::IndexFile(RR_TEST_ATLAS_DIR, 1));
    for (const AtlasPage& page : atlas.pages()) {
        EXPECT_LE(page.width, 4096) << page.file;
        EXPECT_LE(page.height, 4096) << page.file;
    }
    const auto names = atlas.Names();
    for (size_t i = 0; i < names.size(); ++i) {
        const AtlasRegion& a = *atlas.Find(names[i]);
        // Starting at i + 1 compares each pair once and never a picture with itself.
        for (size_t j = i + 1; j < names.size(); ++j) {
            const AtlasRegion& b = *atlas.Find(names[j]);
            // Two rectangles are apart if they are on different pages or one ends at or before the
            // other's start on either axis. Touching edges are allowed: a picture at x 2 with
            // width 10 ends at 12, clear of one starting at 12.
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << names[i] << " overlaps " << names[j];
        }
        // Rounding at the edges allows a pixel or two per scale step.
        const AtlasRegion& one = *base.Find(names[i]);
        // A picture 10 wide at 1x should be about 30 wide at 3x, give or take 6.
        EXPECT_NEAR(a.width, one.width * GetParam(), 2 * GetParam()) << names[i];
        EXPECT_NEAR(a.height, one.height * GetParam(), 2 * GetParam()) << names[i];
    }
}

// The parameter serves both as the index to load and as the scale it must report, so all three
// atlases must be built before these tests run.
INSTANTIATE_TEST_SUITE_P(Scales, BuiltAtlasTest, ::testing::Values(1, 2, 3));

#endif

}  // namespace

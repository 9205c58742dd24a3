/*
 * Loads a JSON atlas index with its PNG pages into memory and looks up picture regions by name.
 * Loading goes in one pass: pages first, then the pictures that are checked against them, then the
 * optional skeleton slots; a bad entry ends it with an exception, so a caller gets no half-filled
 * atlas. For a screen, the density picks the index, and the pictures named by the game content are
 * then looked up in the result. That list is gathered by scanning the content's JSON, and each
 * entry keeps the place that asked for it so an error can point there.
 */
#include "engine/Atlas.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Archive.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Describe(const std::string& file, const std::string& problem) {
    return "atlas " + file + ": " + problem;
}

// Returns false only when the file can't be opened. An empty file gives true and an empty string,
// which the JSON or PNG step then refuses.
bool ReadAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Decodes in libpng's two steps: the first reads the header, the second the pixels. The header
// must agree with the size from the index, because Load later checks regions against that same
// width and height.
AtlasPage DecodePage(const fs::path& file, int width, int height) {
    const std::string name = file.string();
    std::string bytes;
    if (!ReadAll(file, bytes)) throw AtlasError(name, "the page is missing");
    png_image image{};
    // libpng refuses an image struct whose version field isn't set.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string why = image.message;
        png_image_free(&image);
        throw AtlasError(name, "not a PNG page (" + why + ")");
    }
    // Compared before the pixel buffer is allocated, so a mismatched page costs no more than its
    // header.
    if (int(image.width) != width || int(image.height) != height) {
        png_image_free(&image);
        throw AtlasError(name, "the page is " + std::to_string(image.width) + "x" +
                                   std::to_string(image.height) + ", the index says " +
                                   std::to_string(width) + "x" + std::to_string(height));
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from the format. RGBA takes 4
    // bytes a pixel, so a 256x128 page needs 131072 bytes.
    image.format = PNG_FORMAT_RGBA;
    AtlasPage page{file.filename().string(), width, height,
                   std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 means tightly packed rows, which is what the buffer size assumes. After a
    // finished read libpng has released its own state, so the success path has no free call.
    if (!png_image_finish_read(&image, nullptr, page.rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw AtlasError(name, "damaged page (" + why + ")");
    }
    return page;
}

using nlohmann::json;

// Returns a reference into node, so the result must not outlive the parsed document. A node that
// is not an object fails like a missing key, because find then gives end().
const json& Field(const json& node, const char* key, json::value_t type, const std::string& where,
                  const std::string& file) {
    auto it = node.find(key);
    // The parser stores non-negative whole numbers as unsigned, so comparing the type with
    // number_integer alone would refuse a plain 3. is_number_integer accepts both kinds.
    const bool numeric = type == json::value_t::number_integer;
    if (it == node.end() || (numeric ? !it->is_number_integer() : it->type() != type))
        throw AtlasError(file, where + " has no valid \"" + key + "\"");
    return *it;
}

int Int(const json& node, const char* key, const std::string& where, const std::string& file) {
    return Field(node, key, json::value_t::number_integer, where, file).get<int>();
}

// Accepts whole numbers and fractions alike, such as [0, 0.5], but exactly two of them.
Vec2 Pair(const json& node, const char* key, const std::string& where, const std::string& file) {
    const json& v = Field(node, key, json::value_t::array, where, file);
    if (v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw AtlasError(file, where + " has no valid \"" + key + "\"");
    return {v[0].get<float>(), v[1].get<float>()};
}

}  // namespace

// The base class is built first, while f and p still hold their text; the moves into the members
// come after.
AtlasError::AtlasError(std::string f, std::string p)
    : std::runtime_error(Describe(f, p)), file(std::move(f)), problem(std::move(p)) {}

Atlas Atlas::Load(const fs::path& index) {
    const std::string file = index.string();
    std::string text;
    if (!ReadAll(index, text)) throw AtlasError(file, "the index is missing");
    // The false turns parser exceptions off: bad syntax gives a discarded value, which the next
    // line turns into an AtlasError.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw AtlasError(file, "the index is not JSON");
    Atlas atlas;
    atlas.scale_ = Int(root, "scale", "the index", file);
    if (Int(root, "version", "the index", file) != 1)
        throw AtlasError(file, "index version is not 1");
    // Pages keep the order of the index, since a picture names its page by position in this list.
    for (const json& p : Field(root, "pages", json::value_t::array, "the index", file)) {
        const std::string where = "a page";
        const std::string name = Field(p, "file", json::value_t::string, where, file);
        // Accepts a bare file name only: "sub/a.png" has the file name "a.png", differs from it
        // and is refused. Pages are looked for beside the index.
        if (name.empty() || fs::path(name).filename() != name)
            throw AtlasError(file, "page \"" + name + "\" is not a file name");
        atlas.pages_.push_back(DecodePage(index.parent_path() / name, Int(p, "width", where, file),
                                          Int(p, "height", where, file)));
    }
    for (const auto& [name, r] :
         Field(root, "pictures", json::value_t::object, "the index", file).items()) {
        const std::string where = "picture " + name;
        AtlasRegion region{Int(r, "page", where, file), Int(r, "x", where, file),
                           Int(r, "y", where, file),    Int(r, "w", where, file),
                           Int(r, "h", where, file),    Pair(r, "pivot", where, file)};
        // Optional. Without it, region.slice stays as the initialisation above left it; with it,
        // four whole numbers of zero or more are required.
        if (r.contains("slice")) {
            const json& s = Field(r, "slice", json::value_t::array, where, file);
            if (s.size() != 4) throw AtlasError(file, where + " has no valid \"slice\"");
            for (size_t i = 0; i < 4; ++i) {
                if (!s[i].is_number_integer() || s[i].get<int>() < 0)
                    throw AtlasError(file, where + " has no valid \"slice\"");
                region.slice[i] = s[i].get<int>();
            }
        }
        // Has to come before the page is indexed below.
        if (region.page < 0 || size_t(region.page) >= atlas.pages_.size())
            throw AtlasError(file, where + " is on page " + std::to_string(region.page) +
                                       ", which the index does not list");
        const AtlasPage& page = atlas.pages_[size_t(region.page)];
        // A region may touch the page's edge but not cross it: on a page 256 wide, x 200 with
        // width 56 ends at 256 and fits, while width 57 is refused.
        if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
            region.x + region.width > page.width || region.y + region.height > page.height)
            throw AtlasError(file, where + " lies outside its page " + page.file);
        atlas.regions_.emplace(name, region);
    }
    if (root.contains("skeletons")) {
        for (const auto& [skeleton, slots] :
             Field(root, "skeletons", json::value_t::object, "the index", file).items()) {
            // The entry is made before its slots are read, so a skeleton with no slots is still
            // known and Slots returns an empty map for it, not null.
            auto& anchors = atlas.skeletons_[skeleton];
            if (!slots.is_object())
                throw AtlasError(file, "skeleton " + skeleton + " is not an object");
            for (const auto& [slot, at] : slots.items()) {
                if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
                    throw AtlasError(file, "slot " + skeleton + "/" + slot + " is not a point");
                anchors[slot] = {at[0].get<float>(), at[1].get<float>()};
            }
        }
    }
    return atlas;
}

// Takes the smallest scale from 1 to 3 that is not below the density: 1.0 gives 1, 1.5 gives 2,
// 2.5 gives 3. Anything above 3 also gets 3.
int Atlas::ScaleFor(float density) {
    for (int s = 1; s < 3; ++s)
        if (density <= float(s)) return s;
    return 3;
}

fs::path Atlas::IndexFile(const fs::path& dir, int scale) {
    return dir / ("atlas_" + std::to_string(scale) + "x.json");
}

// Can fail in two ways beyond a bad atlas: ContentPictures throws when a content file can't be
// read or parsed, and Require throws when a named picture is absent.
Atlas Atlas::LoadForScreen(const fs::path& dir, float density, const fs::path& contentDir) {
    Atlas atlas = Load(IndexFile(dir, ScaleFor(density)));
    atlas.Require(ContentPictures(contentDir));
    return atlas;
}

// The pointer leads into this atlas's own map, so it must not outlive the atlas. Null means no
// such picture.
const AtlasRegion* Atlas::Find(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

std::vector<std::string> Atlas::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, region] : regions_) out.push_back(name);
    return out;
}

// Null means the skeleton is unknown; an empty map means it is listed without slots.
const std::map<std::string, Vec2>* Atlas::Slots(std::string_view skeleton) const {
    auto it = skeletons_.find(skeleton);
    return it == skeletons_.end() ? nullptr : &it->second;
}

// Collects all missing pictures before it throws, so one run shows the full list. Entries are per
// request: a picture wanted in two places is listed and counted twice.
void Atlas::Require(const std::vector<PictureRef>& wanted) const {
    std::string missing;
    size_t count = 0;
    for (const PictureRef& ref : wanted)
        if (!Find(ref.name)) {
            missing += "\n  " + ref.name + " (" + ref.askedBy + ")";
            ++count;
        }
    if (count)
        throw AtlasError("content", std::to_string(count) + " picture" + (count > 1 ? "s" : "") +
                                        " asked for and not in the " + std::to_string(scale_) +
                                        "x atlas:" + missing);
}

namespace {

// Names whose values are taken as pictures, both as plain JSON keys and as the names of Tiled
// properties. A picture held under another name in the walked files is not collected, so Require
// can't notice that it is missing.
const std::set<std::string, std::less<>> kPictureFields = {
    "sprite", "_canPressSprite", "_notPressSprite", "_emojis", "Icon", "Background", "RarePanel"};

json ReadJson(const fs::path& file, const std::string& rel) {
    std::string text;
    if (!ReadAll(file, text)) throw ContentError(rel, "", "", "cannot be read");
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw ContentError(rel, "", "", "is not JSON");
    return j;
}

// Takes a string or an array of them, nested to any depth. Empty strings and other kinds of value
// are passed over without an error.
void AddPicture(const json& value, const std::string& askedBy, std::vector<PictureRef>& out) {
    if (value.is_string() && !value.get_ref<const std::string&>().empty())
        out.push_back({value.get<std::string>(), askedBy});
    else if (value.is_array())
        for (const json& v : value) AddPicture(v, askedBy, out);
}

// Searches the whole tree for two forms: a Tiled property object and a key listed in
// kPictureFields. rel is only carried along to label what is found.
void Walk(const json& node, const std::string& rel, std::vector<PictureRef>& out) {
    if (node.is_object()) {
        // A Tiled property: {"name": "sprite", "value": "arrow"}.
        auto name = node.find("name");
        if (name != node.end() && name->is_string() &&
            kPictureFields.count(name->get<std::string>()) && node.contains("value"))
            AddPicture(node["value"], rel + ": " + name->get<std::string>(), out);
        for (const auto& [key, value] : node.items()) {
            if (kPictureFields.count(key)) AddPicture(value, rel + ": " + key, out);
            // Goes on into a matched value too, as it may hold objects with picture fields of
            // their own. Strings are not collected by Walk itself, so nothing is added twice by
            // this.
            Walk(value, rel, out);
        }
    } else if (node.is_array()) {
        for (const json& v : node) Walk(v, rel, out);
    }
}

// A folder that doesn't exist gives an empty list, so content folders are optional. Extensions are
// compared with their dot and exact case.
std::vector<fs::path> Files(const fs::path& dir, std::initializer_list<const char*> extensions) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && std::find(extensions.begin(), extensions.end(),
                                             e.path().extension()) != extensions.end())
            out.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the list, and so the error text, the
    // same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Skeleton files have a known layout and are read by path, while the other folders are walked as a
// whole. The result may hold the same picture many times.
std::vector<PictureRef> ContentPictures(const fs::path& contentDir) {
    std::vector<PictureRef> out;
    for (const fs::path& file : Files(contentDir / "animations" / "skeletons", {".json"})) {
        const std::string rel = fs::relative(file, contentDir).generic_string();
        const json j = ReadJson(file, rel);
        const std::string skeleton = file.stem().string();
        auto skins = j.find("skins");
        if (skins != j.end() && skins->is_object())
            for (const auto& [skin, slots] : skins->items()) {
                if (!slots.is_object()) continue;
                for (const auto& [slot, attachment] : slots.items())
                    if (attachment.is_string())
                        out.push_back({skeleton + "/" + attachment.get<std::string>(),
                                       rel + ": skin " + skin + ", slot " + slot});
            }
        // Attachments an animation switches to; an empty name hides the slot.
        auto animations = j.find("animations");
        if (animations == j.end() || !animations->is_object()) continue;
        for (const auto& [animation, data] : animations->items()) {
            // end() serves as "not found", also when data is not an object, so the next line needs
            // one check for both cases.
            auto keys = data.is_object() ? data.find("attachments") : data.end();
            if (keys == data.end() || !keys->is_array()) continue;
            for (const auto& key : *keys) {
                auto name = key.is_object() ? key.find("name") : key.end();
                if (name == key.end() || !name->is_string() || name->get<std::string>().empty())
                    continue;
                out.push_back({skeleton + "/" + name->get<std::string>(),
                               rel + ": animation " + animation + ", attachments"});
            }
        }
    }
    for (const char* dir : {"templates", "scenes", "levels", "equipment"})
        for (const fs::path& file : Files(contentDir / dir, {".json", ".tmj"})) {
            const std::string rel = fs::relative(file, contentDir).generic_string();
            Walk(ReadJson(file, rel), rel, out);
        }
    return out;
}

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

// An atlas that cannot be used. `file` is the index or page at fault, or "content" when the
// content asks for pictures the atlas lacks.
class AtlasError : public std::runtime_error {
  public:
    AtlasError(std::string file, std::string problem);
    const std::string file, problem;
};

// Where one picture sits on its page.
struct AtlasRegion {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // page pixels, origin top left
    Vec2 pivot{0.5f, 0.5f};                   // fraction of the region, x from left, y from bottom
    std::array<int, 4>
        slice{};  // nine-slice borders left, top, right, bottom, in page pixels; 0: none
};

// One decoded page: straight-alpha RGBA rows, top to bottom.
struct AtlasPage {
    std::string file;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// A picture name the content asks for, and who asks ("templates/Arrow.json: sprite").
struct PictureRef {
    std::string name;
    std::string askedBy;
};

// The pictures of one scale, built from content/art at build time (atlas_<n>x.json and its
// pages). A skeleton's attachment "a" is the picture "<Skeleton>/a"; its pivot goes to the slot's
// anchor, which the atlas gives in 1x pixels from the skeleton's origin, y up.
class Atlas {
  public:
    // Reads the index and decodes every page it lists. Throws AtlasError naming the index for a
    // missing or damaged index or a picture outside its page, and naming the page for a page
    // that is missing, damaged, or of another size than the index says.
    static Atlas Load(const std::filesystem::path& index);
    // The scale for a screen of `density` device pixels per 1x pixel (the interface is 360x640
    // at 1x): the smallest of 1, 2 and 3 that is not below it, else 3.
    static int ScaleFor(float density);
    static std::filesystem::path IndexFile(const std::filesystem::path& dir, int scale);
    // What a front end does at start: loads the atlas of `dir` (bin/art beside the binaries)
    // for the screen's density and requires every picture the content asks for. Throws one
    // AtlasError for the first fault; a content file that is not JSON throws ContentError.
    static Atlas LoadForScreen(const std::filesystem::path& dir, float density,
                               const std::filesystem::path& contentDir);

    int scale() const { return scale_; }
    const std::vector<AtlasPage>& pages() const { return pages_; }
    // Null for a name the atlas does not hold.
    const AtlasRegion* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    // Slot anchors of a skeleton; null for a skeleton the atlas has no parts of.
    const std::map<std::string, Vec2>* Slots(std::string_view skeleton) const;
    // Throws one AtlasError listing every wanted name the atlas lacks, each with who asks for it.
    void Require(const std::vector<PictureRef>& wanted) const;

  private:
    int scale_ = 1;
    std::vector<AtlasPage> pages_;
    std::map<std::string, AtlasRegion, std::less<>> regions_;
    std::map<std::string, std::map<std::string, Vec2>, std::less<>> skeletons_;
};

// Every picture name the content under `contentDir` asks for: each skin attachment and each
// animation's attachment key of the skeletons in animations/skeletons, and the values of picture
// fields (sprite, _canPressSprite, _notPressSprite, _emojis, Icon, Background, RarePanel) in
// templates, scenes, levels and the equipment catalogue, Tiled properties included. Throws
// ContentError for a file that is not JSON.
std::vector<PictureRef> ContentPictures(const std::filesystem::path& contentDir);

}  // namespace engine

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace atlas {

// One picture an SVG file offers: an element of class "pic".
struct SvgPicture {
    std::string id;
    std::optional<std::pair<double, double>>
        pivot;  // fraction of its box, x from left, y from bottom
    std::optional<std::pair<double, double>> joint;  // a canvas point (parts files, always set)
    std::vector<double> slice;                       // nine-slice borders l t r b, 1x pixels
};

// A skeleton slot of a parts file: where its attachments' pivots go.
struct SvgSlot {
    std::string name;
    std::pair<double, double> joint;  // canvas point
};

// What the atlas needs from one of our SVG files. Parts files share one canvas (a skeleton's
// attachments, drawn in place) and name their slots; each part pivots at its joint. Sheets are
// loose pictures, each cropped to its own extent.
struct SvgFile {
    std::filesystem::path path;
    std::string prefix;  // prepended to every id to make the picture name
    bool parts = false;
    double width = 0, height = 0;
    std::pair<double, double> origin{0, 0};
    std::vector<SvgSlot> slots;
    std::vector<SvgPicture> pictures;
};

// Reads the root's data-prefix, data-layout and data-origin and every picture. Throws
// std::runtime_error naming the file for a duplicate id, a viewBox that is not "0 0 width height",
// or a malformed attribute.
SvgFile ScanSvg(const std::filesystem::path& file, const std::string& text);

}  // namespace atlas

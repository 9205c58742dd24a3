#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atlas {

// An RGBA picture, straight alpha, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct Placement {
    int page = 0, x = 0, y = 0;
};

struct PageSize {
    int width = 0, height = 0;
};

// Shelf packing, tallest first, with `padding` pixels around each box. The page width is the
// smallest power of two that holds everything on one page no taller than it is wide; past
// `maxSide` more pages follow. Throws std::runtime_error for a box that cannot fit a page.
std::vector<Placement> Pack(const std::vector<PageSize>& boxes, int padding, int maxSide,
                            std::vector<PageSize>& pages);

// Copies `src` into `page` at (x, y) and repeats its edge pixels `extrude` times outwards, so
// filtering at the border never reads a neighbour.
void Blit(const Image& src, Image& page, int x, int y, int extrude);

// The smallest box holding every pixel with alpha; width 0 for a picture without one.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
Box OpaqueBounds(const Image& image);
Image Crop(const Image& image, const Box& box);

}  // namespace atlas

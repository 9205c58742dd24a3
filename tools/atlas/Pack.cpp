/*
 * Arranges boxes on pages in rows and copies, measures and cuts RGBA pixels. Pack sorts indexes
 * instead of the boxes, so its result lines up with the caller's list, and reruns Shelves on wider
 * pages until one page holds everything. The caller allocates pages from the returned sizes and
 * passes each placement to Blit. The pixel functions rely on rgba holding width * height * 4
 * bytes.
 */
#include "Pack.hpp"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace atlas {

namespace {

// Places boxes in `order` on shelves of a page `width` wide; false once a page would pass
// `maxHeight` while `single` asks for one page.
bool Shelves(const std::vector<PageSize>& boxes, const std::vector<size_t>& order, int padding,
             int width, int maxHeight, bool single, std::vector<Placement>& out,
             std::vector<PageSize>& pages) {
    out.assign(boxes.size(), {});
    pages.assign(1, {width, 0});
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        const int w = boxes[i].width + 2 * padding, h = boxes[i].height + 2 * padding;
        // The tested size includes padding on both sides: with padding 2, a box 4096 wide needs
        // 4100 and fails a 4096 page even when more pages are allowed.
        if (w > width || h > maxHeight) return false;
        if (x + w > width) {
            y += shelf;
            x = shelf = 0;
        }
        // Boxes arrive tallest first, so only one that opens a shelf can overflow the page. At
        // width 64 and padding 2, two 30x20 boxes take 34x24 each; 68 > 64 wraps the second to (2,
        // 26) and the page ends 48 high.
        if (y + h > maxHeight) {
            if (single) return false;
            pages.push_back({width, 0});
            x = y = shelf = 0;
        }
        out[i] = {int(pages.size()) - 1, x + padding, y + padding};
        x += w;
        shelf = std::max(shelf, h);
        pages.back().height = std::max(pages.back().height, y + shelf);
    }
    for (auto& p : pages) p.height = (p.height + 3) / 4 * 4;
    return true;
}

}  // namespace

std::vector<Placement> Pack(const std::vector<PageSize>& boxes, int padding, int maxSide,
                            std::vector<PageSize>& pages) {
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Ties keep their input order, so the same list packs the same way.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (boxes[a].height != boxes[b].height) return boxes[a].height > boxes[b].height;
        return boxes[a].width > boxes[b].width;
    });
    std::vector<Placement> out;
    for (int width = 64; width < maxSide; width *= 2)
        if (Shelves(boxes, order, padding, width, width, true, out, pages)) return out;
    if (!Shelves(boxes, order, padding, maxSide, maxSide, false, out, pages))
        throw std::runtime_error("a picture is larger than a page of " + std::to_string(maxSide) +
                                 " pixels");
    return out;
}

void Blit(const Image& src, Image& page, int x, int y, int extrude) {
    for (int dy = -extrude; dy < src.height + extrude; ++dy) {
        const int py = y + dy;
        if (py < 0 || py >= page.height) continue;
        // Positions outside the source take its nearest edge pixel: at width 10 and extrude 1, dx
        // -1 reads column 0 and dx 10 reads column 9. The source must have at least one pixel, as
        // clamp needs ordered bounds.
        const int sy = std::clamp(dy, 0, src.height - 1);
        for (int dx = -extrude; dx < src.width + extrude; ++dx) {
            const int px = x + dx;
            if (px < 0 || px >= page.width) continue;
            const int sx = std::clamp(dx, 0, src.width - 1);
            std::copy_n(&src.rgba[(size_t(sy) * src.width + sx) * 4], 4,
                        &page.rgba[(size_t(py) * page.width + px) * 4]);
        }
    }
}

Box OpaqueBounds(const Image& image) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 stays -1 when no pixel has alpha. Both ends are inclusive, so columns 3 to 7 give width
    // 5.
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Image Crop(const Image& image, const Box& box) {
    Image out{box.width, box.height, std::vector<uint8_t>(size_t(box.width) * box.height * 4)};
    for (int y = 0; y < box.height; ++y)
        std::copy_n(&image.rgba[(size_t(box.y + y) * image.width + box.x) * 4],
                    size_t(box.width) * 4, &out.rgba[size_t(y) * box.width * 4]);
    return out;
}

}  // namespace atlas

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A decoded picture, 24 bits per pixel, rows top to bottom.
struct Picture {
    static constexpr int kMaxSide = 8192;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
};

// PNG bytes to RGB. Nothing for bytes that are not a whole, valid PNG, or for a picture wider or
// taller than Picture::kMaxSide; `error` (may be null) then says why.
std::optional<Picture> DecodePicture(std::string_view bytes, std::string* error = nullptr);
std::optional<Picture> LoadPictureFile(const std::filesystem::path& file,
                                       std::string* error = nullptr);
// RGB to PNG bytes; empty for a picture whose pixels do not match its size.
std::string EncodePicture(const Picture& picture);

}  // namespace engine

/*
 * Converts between PNG data and packed RGB pixels in memory through libpng's simplified API.
 * LoadPictureFile reads a whole file and hands it to DecodePicture, which checks the signature,
 * the header and the size before it allocates pixels; EncodePicture goes the other way. Decoding
 * reports failure as nullopt with an optional message, encoding as an empty string.
 */
#include "engine/Picture.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Picture> DecodePicture(std::string_view bytes, std::string* error) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8)) {
        SetError(error, "not a PNG picture");
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error, image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    // The header is untrusted: refuse sizes that would allocate without bound.
    if (image.width == 0 || image.height == 0 || image.width > unsigned(Picture::kMaxSide) ||
        image.height > unsigned(Picture::kMaxSide)) {
        SetError(error, "picture size " + std::to_string(image.width) + "x" +
                            std::to_string(image.height) + " is out of range");
        png_image_free(&image);
        return std::nullopt;
    }
    // The format has to be set before PNG_IMAGE_SIZE, which derives the buffer size from it: at
    // three bytes a pixel, a 4x2 picture takes 24.
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 packs rows without gaps. With no background given, transparent pixels blend onto
    // the zeros left by resize, so onto black.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        SetError(error, image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    png_image_free(&image);
    return picture;
}

std::optional<Picture> LoadPictureFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read " + file.string());
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePicture(bytes, error);
}

std::string EncodePicture(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer this only finds the size needed; the second call fills the string and
    // sets size to the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr))
        return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgb.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

}  // namespace engine

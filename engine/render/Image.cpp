#include "engine/render/Image.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "engine/system/Log.h"

namespace engine::render {

uint64_t Image::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

Image::Image(int width, int height)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Image::Image(int width, int height, std::vector<uint8_t> rgba) {
    if (width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
    }
}

uint32_t Image::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Image::SetPixel(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
    Touch();
}

Image Image::DecodePng(const std::vector<uint8_t>& bytes) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        log::Warning(std::string("Image.DecodePng - not a PNG image: ") + img.message);
        return {};
    }
    img.format = PNG_FORMAT_RGBA;
    // Pictures from outside may claim any size; refuse what no screen needs.
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        log::Warning("Image.DecodePng - unsupported size " + std::to_string(img.width) + "x" +
                     std::to_string(img.height));
        return {};
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        log::Warning(std::string("Image.DecodePng - damaged PNG: ") + img.message);
        png_image_free(&img);
        return {};
    }
    return Image(static_cast<int>(img.width), static_cast<int>(img.height), std::move(pixels));
}

Image Image::ReadPng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log::Warning("Image.ReadPng - cannot open " + path);
        return {};
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return DecodePng(bytes);
}

bool Image::WritePng(const std::string& path) const {
    if (Empty()) {
        log::Error("Image.WritePng - empty image for " + path);
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, pixels_.data(), 0, nullptr)) {
        log::Error("Image.WritePng - cannot write " + path + ": " + img.message);
        return false;
    }
    return true;
}

}  // namespace engine::render

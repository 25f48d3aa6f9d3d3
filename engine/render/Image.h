#pragma once
// An RGBA image in memory (8 bits per channel, rows top to bottom), for textures made
// at run time such as a downloaded picture, and for screenshots. PNG reading and
// writing go through libpng.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class Image {
public:
    Image() = default;
    Image(int width, int height);  // transparent black
    // Pixels must hold width * height * 4 bytes; anything else gives an empty image.
    Image(int width, int height, std::vector<uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint8_t* Data() { return pixels_.data(); }
    // RGBA of one pixel; zero outside the image.
    uint32_t PixelAt(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgba);

    // Identifies the picture for texture caches; changes with every edit through Touch().
    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }
    void Touch() { ++version_; }

    // PNG in memory or on disk. Failures are logged and give an empty image / false.
    static Image DecodePng(const std::vector<uint8_t>& bytes);
    // JPEG (baseline or progressive, grey, RGB or CMYK) in memory; a damaged one, or one with a
    // side above maxSide, gives an empty image (logged).
    static Image DecodeJpeg(const std::vector<uint8_t>& bytes, int maxSide = 16384);
    // By the bytes' signature: PNG or JPEG; anything else gives an empty image.
    static bool IsPng(const std::vector<uint8_t>& bytes);
    static bool IsJpeg(const std::vector<uint8_t>& bytes);
    static Image ReadPng(const std::string& path);
    bool WritePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t id_ = NextId();
    uint64_t version_ = 0;
    static uint64_t NextId();
};

}  // namespace engine::render

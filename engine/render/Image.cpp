/*
 * Keeps pictures as tightly packed 8-bit RGBA rows and moves them between memory, PNG and JPEG.
 * ReadPng loads a whole file and passes it to DecodePng; DecodeJpeg checks the signature and
 * leaves the work to DecodeJpegInto. Both decoders bring the picture to four bytes per pixel
 * before building the Image. A failed decode logs a warning and returns a default-constructed
 * Image, so callers have to test the result.
 */
#include "engine/render/Image.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include <csetjmp>

#include <jpeglib.h>
#include <png.h>

#include "engine/system/Log.h"

namespace engine::render {

// The atomic counter gives each caller a different id, on several threads too. Ids start at 1, so
// 0 is not handed out first.
uint64_t Image::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// One bad side zeroes both, so the buffer is empty and the range tests below reject every
// coordinate. The buffer size reads width_ and height_, so the class must declare them before
// pixels_.
Image::Image(int width, int height)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Image::Image(int width, int height, std::vector<uint8_t> rgba) {
    // The buffer is adopted only when its length fits exactly: 2x2 needs 16 bytes. Widening to
    // size_t before multiplying avoids int overflow.
    if (width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
    }
}

// Packs red into the top byte and alpha into the lowest: 255, 128, 0, 255 reads as 0xFF8000FF.
// Outside the picture the result is 0, the same as a fully transparent black pixel.
uint32_t Image::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Unpacks in the byte order PixelAt uses. A write outside the picture is dropped before Touch, so
// it does not count as a change.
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
    // libpng's simplified interface wants the record zeroed and its version set before the first
    // call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        log::Warning(std::string("Image.DecodePng - not a PNG image: ") + img.message);
        return {};
    }
    // Asks libpng to convert whatever the file holds to RGBA. It has to be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    img.format = PNG_FORMAT_RGBA;
    // Pictures from outside may claim any size; refuse what no screen needs.
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        log::Warning("Image.DecodePng - unsupported size " + std::to_string(img.width) + "x" +
                     std::to_string(img.height));
        return {};
    }
    // Reached only after the size check: the largest picture accepted, 16384x16384, needs 1 GiB,
    // which still fits the 32-bit size libpng computes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows without padding, the layout the Image constructor checks for.
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        log::Warning(std::string("Image.DecodePng - damaged PNG: ") + img.message);
        png_image_free(&img);
        return {};
    }
    return Image(static_cast<int>(img.width), static_cast<int>(img.height), std::move(pixels));
}

bool Image::IsPng(const std::vector<uint8_t>& bytes) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

// Looks only at the first three bytes; a damaged picture can still pass and then fail in the
// decoder.
bool Image::IsJpeg(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// decoder, which gives up on the picture. Only C frames of the library lie between.
struct JpegError {
    // Must stay the first member: the library holds a pointer to mgr, and JpegErrorExit casts it
    // back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, because the decoder destroys the library's record as
// soon as it lands.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}  // warnings (a corrupt tail the decoder recovers from) stay silent

// Decodes into storage of the caller's frame: the jump back lands in this function, whose own
// automatic objects are only the library's records and plain values (no std::string, not even a
// temporary one: an object alive across the jump may be left half-built). The reason for a
// refusal goes into the caller's fixed buffer.
bool DecodeJpegInto(const std::vector<uint8_t>& bytes, int maxSide, std::vector<uint8_t>* pixels, int* width,
                    int* height, char (&error)[JMSG_LENGTH_MAX + 32]) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Zeroed so that a jump out of jpeg_create_decompress still leaves null pointers for
    // jpeg_destroy_decompress to see.
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(err.message, 0, sizeof err.message);
    // Fills in all the default handlers, so the two replacements have to come after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = &JpegErrorExit;
    err.mgr.emit_message = &JpegQuiet;
    // Returns 0 when first called and 1 when JpegErrorExit jumps back. It must come before any
    // library call that can fail, or the jump would have no valid target.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(error, sizeof error, "damaged JPEG: %s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked from the header alone, before memory for the pixels is taken.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > static_cast<JDIMENSION>(maxSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(maxSide)) {
        std::snprintf(error, sizeof error, "unsupported size %ux%u", static_cast<unsigned>(cinfo.image_width),
                      static_cast<unsigned>(cinfo.image_height));
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The library does not convert CMYK or YCCK to RGB, so such pictures come out as CMYK and the
    // loop below converts them.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The output size and component count are read after this call, which settles them.
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    const int comps = cinfo.output_components;
    pixels->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4, 0);
    // One row from the library's image pool, released with the decompressor; it must not be freed
    // here.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * static_cast<JDIMENSION>(comps), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before jpeg_read_scanlines, which advances output_scanline; that advance is also
        // what ends the loop.
        const size_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, row, 1);
        uint8_t* out = pixels->data() + y * static_cast<size_t>(*width) * 4;
        for (int x = 0; x < *width; ++x, out += 4) {
            const uint8_t* in = row[0] + static_cast<size_t>(x) * static_cast<size_t>(comps);
            // In the inverted form 255 means no ink, so a plain product with black gives the light
            // left: 200 with black 128 becomes 200 * 128 / 255 = 100.
            if (comps == 4) {
                // Adobe's inverted CMYK, as the library hands it over.
                out[0] = static_cast<uint8_t>(in[0] * in[3] / 255);
                out[1] = static_cast<uint8_t>(in[1] * in[3] / 255);
                out[2] = static_cast<uint8_t>(in[2] * in[3] / 255);
            } else if (comps == 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                out[0] = out[1] = out[2] = in[0];
            }
            // JPEG has no alpha, so each pixel is opaque.
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// Owns the pixel vector and the error text, so both outlive a jump inside DecodeJpegInto.
Image Image::DecodeJpeg(const std::vector<uint8_t>& bytes, int maxSide) {
    if (!IsJpeg(bytes)) {
        log::Warning("Image.DecodeJpeg - not a JPEG image");
        return {};
    }
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    // The 32 extra bytes leave room for the words put before the library's message.
    char error[JMSG_LENGTH_MAX + 32] = {};
    if (!DecodeJpegInto(bytes, maxSide, &pixels, &width, &height, error)) {
        log::Warning(std::string("Image.DecodeJpeg - ") + error);
        return {};
    }
    return Image(width, height, std::move(pixels));
}

Image Image::ReadPng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log::Warning("Image.ReadPng - cannot open " + path);
        return {};
    }
    std::vector<uint8_t> bytes;
    // The file arrives in chunks: 150000 bytes come as 65536, 65536 and 18928. A read error ends
    // the loop like the end of the file, and DecodePng then judges what was read.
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
    // The zeros stand for no conversion to 8 bits, as the data already is, and for rows without
    // padding.
    if (!png_image_write_to_file(&img, path.c_str(), 0, pixels_.data(), 0, nullptr)) {
        log::Error("Image.WritePng - cannot write " + path + ": " + img.message);
        return false;
    }
    return true;
}

}  // namespace engine::render

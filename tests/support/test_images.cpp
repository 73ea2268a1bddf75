/*
 * Builds small RGBA images and encodes them in memory: PNG and JPEG through stb_image_write, BMP
 * and GIF byte by byte. The *_claiming functions first encode the image normally, then overwrite
 * the width and height at their place in the header, which yields a file whose stated size
 * disagrees with its pixel data. RGBA pixels are stored row by row from the top, four bytes each,
 * and the encoders rely on that layout.
 */
#include "support/test_images.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace orvane::test {

namespace {

// The stb writers' output callback: `context` is the Bytes being filled, and since the encoder may
// deliver its output in several pieces, each one is appended.
void append_to(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// The bitwise, reflected CRC-32 that PNG chunks carry.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low `n` bytes of `v`, lowest first: 54 in 4 bytes becomes 36 00 00 00.
void put_le(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

RgbaImage solid_image(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    RgbaImage image{width, height, {}};
    image.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
    return image;
}

std::uint8_t* pixel_at(RgbaImage& image, int x, int y) {
    // In an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. The coordinates are not
    // checked, so they must lie inside the image.
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

const std::uint8_t* pixel_at(const RgbaImage& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

Bytes png_bytes(const RgbaImage& image) {
    Bytes out;
    stbi_write_png_to_func(append_to, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return out;
}

Bytes jpeg_bytes(const RgbaImage& image, int quality) {
    Bytes out;
    stbi_write_jpg_to_func(append_to, &out, image.width, image.height, 4, image.pixels.data(), quality);
    return out;
}

Bytes bmp_bytes(const RgbaImage& image) {
    // BMP rows are padded to a multiple of 4 bytes: width 1 needs 3 and takes 4, width 4 needs 12
    // and takes 12.
    const int row = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t data_size = static_cast<std::uint32_t>(row * image.height);
    Bytes b = {'B', 'M'};
    // The pixels start after a 14-byte file header and the 40-byte info header, hence 54.
    put_le(b, 54 + data_size, 4);
    put_le(b, 0, 4);
    put_le(b, 54, 4);
    put_le(b, 40, 4);  // BITMAPINFOHEADER
    put_le(b, static_cast<std::uint32_t>(image.width), 4);
    put_le(b, static_cast<std::uint32_t>(image.height), 4);  // positive: rows bottom up
    put_le(b, 1, 2);
    put_le(b, 24, 2);
    put_le(b, 0, 4);  // no compression
    put_le(b, data_size, 4);
    put_le(b, 2835, 4);
    put_le(b, 2835, 4);
    put_le(b, 0, 4);
    put_le(b, 0, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = pixel_at(image, x, y);
            // BMP stores blue, green, red.
            b.insert(b.end(), {p[2], p[1], p[0]});
        }
        for (int pad = image.width * 3; pad < row; ++pad) b.push_back(0);
    }
    return b;
}

Bytes gif_1x1() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,   // screen 1 x 1, a 2-colour table
            255, 255, 255, 0, 0, 0,                                   // white, black
            ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,                           // image 1 x 1 at (0, 0)
            2, 2, 0x44, 0x01, 0,                                      // LZW: clear, 0, end
            ';'};
}

Bytes png_claiming(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
    Bytes b = png_bytes(image);
    // Signature (8), IHDR length (4) and type (4), then width and height big-endian; the chunk's
    // CRC (over type and data) follows its 13 bytes of data.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        b[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // Covers the 4 type bytes and 13 data bytes from offset 12. Without the new value, a decoder
    // that checks CRCs would reject the chunk before the claimed size mattered.
    const std::uint32_t crc = crc32(&b[12], 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return b;
}

Bytes jpeg_claiming(const RgbaImage& image, std::uint16_t width, std::uint16_t height) {
    Bytes b = jpeg_bytes(image);
    // The frame header: FF C0, length (2), precision (1), then height and width big-endian.
    for (std::size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = static_cast<std::uint8_t>(height >> 8);
            b[i + 6] = static_cast<std::uint8_t>(height);
            b[i + 7] = static_cast<std::uint8_t>(width >> 8);
            b[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return b;
}

Bytes bmp_claiming(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
    Bytes b = bmp_bytes(image);
    for (int i = 0; i < 4; ++i) {
        // Width and height sit 4 and 8 bytes into the info header, at 18 and 22; the file and data
        // size fields keep their real values.
        b[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
        b[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    return b;
}

}  // namespace orvane::test

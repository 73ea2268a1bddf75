#include "platform/image_decode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// The formats covers come in; TGA in particular stays out, since it has no signature and would claim
// arbitrary bytes. stb_image checks the dimensions itself as well.
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace orvane {

static_assert(STBI_MAX_DIMENSIONS == max_image_side);

namespace {

int byte_count(std::span<const std::uint8_t> bytes) { return static_cast<int>(bytes.size()); }

}  // namespace

Result<ImageSize> probe_image(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return make_error("no image bytes");
    if (bytes.size() > max_image_bytes) return make_error("image of " + std::to_string(bytes.size()) + " bytes is too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), byte_count(bytes), &w, &h, &channels))
        return make_error("not an image of a known format");
    if (w <= 0 || h <= 0 || w > max_image_side || h > max_image_side ||
        static_cast<std::int64_t>(w) * h > max_image_pixels)
        return make_error("image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels refused");
    return ImageSize{w, h};
}

Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
    auto size = probe_image(bytes);
    if (!size) return make_error(size.error());
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), byte_count(bytes), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        return make_error(std::string("image does not decode: ") + (why ? why : "unknown"));
    }
    RgbaImage image;
    // The header read twice must agree; anything else is a damaged file.
    if (w == size->width && h == size->height) {
        image.width = w;
        image.height = h;
        image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    }
    stbi_image_free(data);
    if (image.pixels.empty()) return make_error("image size changed while decoding");
    return image;
}

ImageSize fit_within(ImageSize size, int box_w, int box_h) {
    if (size.width <= 0 || size.height <= 0) return ImageSize{1, 1};
    const double k = std::min(static_cast<double>(box_w) / size.width, static_cast<double>(box_h) / size.height);
    auto side = [k](int s) { return std::max(1, static_cast<int>(std::lround(s * k))); };
    return ImageSize{side(size.width), side(size.height)};
}

RgbaImage resize_image(const RgbaImage& image, int width, int height) {
    RgbaImage out;
    out.width = std::max(width, 1);
    out.height = std::max(height, 1);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    if (image.width <= 0 || image.height <= 0) return out;
    // Reducing: the box filter averages the covered pixels; enlarging: linear interpolation.
    auto filter = [](int from, int to) { return to > from ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_BOX; };
    stbir_resize(image.pixels.data(), image.width, image.height, 0, out.pixels.data(), out.width, out.height, 0,
                 STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filter(image.width, out.width),
                 filter(image.height, out.height), STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

void gaussian_blur(RgbaImage& image, float sigma) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || !(sigma > 0)) return;
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float total = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = v;
        total += v;
    }
    for (float& v : kernel) v /= total;

    // Premultiplied floats, so a transparent neighbour lends no colour.
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<float> a(n * 4), b(n * 4);
    for (std::size_t p = 0; p < n; ++p) {
        const float alpha = image.pixels[p * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) a[p * 4 + c] = image.pixels[p * 4 + c] * alpha;
        a[p * 4 + 3] = image.pixels[p * 4 + 3];
    }
    // One pass along rows or along columns.
    auto pass = [&](const std::vector<float>& src, std::vector<float>& dst, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
                    const float k = kernel[static_cast<std::size_t>(i + radius)];
                    const float* s = &src[(static_cast<std::size_t>(sy) * w + sx) * 4];
                    for (int c = 0; c < 4; ++c) acc[c] += s[c] * k;
                }
                float* d = &dst[(static_cast<std::size_t>(y) * w + x) * 4];
                for (int c = 0; c < 4; ++c) d[c] = acc[c];
            }
        }
    };
    pass(a, b, true);
    pass(b, a, false);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); };
    for (std::size_t p = 0; p < n; ++p) {
        const float alpha = a[p * 4 + 3];
        const float un = alpha > 0 ? 255.0f / alpha : 0.0f;
        for (int c = 0; c < 3; ++c) image.pixels[p * 4 + c] = byte(a[p * 4 + c] * un);
        image.pixels[p * 4 + 3] = byte(alpha);
    }
}

}  // namespace orvane

#include "platform/image_decode.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <png.h>

// BMP only: Debian's stb_image build has known memory faults in its JPEG reader (tables a scan names
// but no DHT defined are read from uninitialised memory; a DHT of more than 256 codes overruns its
// arrays), so PNG and JPEG go to libpng and libjpeg-turbo, which are maintained for hostile input.
// Zeroed allocations keep anything stb_image reads before writing deterministic.
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "base/maths.h"

namespace orvane {

static_assert(STBI_MAX_DIMENSIONS == max_image_side);

namespace {

// A progressive JPEG may split itself into any number of scans, each costing a pass over the
// coefficients; real files have about ten.
constexpr int max_jpeg_scans = 256;

enum class Format { Png, Jpeg, Bmp, Unknown };

bool starts_with(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> prefix) {
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

Format format_of(std::span<const std::uint8_t> b) {
    if (starts_with(b, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return Format::Png;
    if (starts_with(b, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (starts_with(b, {'B', 'M'})) return Format::Bmp;
    return Format::Unknown;
}

std::uint32_t read_le(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | (at + i < b.size() ? b[at + i] : 0);
    return v;
}

// The decoders read zeros past the end of a BMP or JPEG and decode the whole claimed size from them,
// and a short PNG fails only after its whole image was allocated and the stream run out, so a few
// hundred bytes claiming millions of pixels would cost as much as a real picture. These are the least
// bytes a complete file of that size holds: a BMP stores every row; a JPEG codes every 8 x 8 block of
// its full-resolution channel with at least one bit; a PNG's rows shrink at most 1032 times.
bool too_short_for(std::span<const std::uint8_t> b, Format format, int w, int h) {
    if (format == Format::Bmp) {
        const std::uint32_t header = read_le(b, 14, 4);
        const std::uint64_t bits = header == 12 ? read_le(b, 24, 2) : read_le(b, 28, 2);
        const std::uint64_t row = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
        const std::uint64_t last_row = (static_cast<std::uint64_t>(w) * bits + 7) / 8;
        return b.size() < 14 + std::uint64_t{header} + row * static_cast<std::uint64_t>(h - 1) + last_row;
    }
    if (format == Format::Jpeg) {
        const std::uint64_t blocks = static_cast<std::uint64_t>((w + 7) / 8) * static_cast<std::uint64_t>((h + 7) / 8);
        return b.size() < blocks / 8;
    }
    if (format == Format::Png) {
        // Deflate packs at most 1032 bytes into one; the rows it packs are a filter byte and the
        // pixels at the header's bit depth (byte 24) times the channels of its colour type (byte 25).
        const int depth = b.size() > 25 ? b[24] : 8;
        const int type = b.size() > 25 ? b[25] : 6;
        const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
        const std::uint64_t row = 1 + (static_cast<std::uint64_t>(w) * depth * channels + 7) / 8;
        return b.size() < row * static_cast<std::uint64_t>(h) / 1032;
    }
    return false;
}

// --- PNG: libpng's simplified reader ----------------------------------------------------------------

Result<ImageSize> png_header(std::span<const std::uint8_t> b, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, b.data(), b.size()))
        return make_error(std::string("PNG header: ") + image.message);
    return ImageSize{static_cast<int>(image.width), static_cast<int>(image.height)};
}

Result<RgbaImage> png_pixels(std::span<const std::uint8_t> b, ImageSize size) {
    png_image image;
    auto header = png_header(b, image);
    if (!header) return make_error(header.error());
    if (*header != size) {
        png_image_free(&image);
        return make_error("PNG header changed");
    }
    image.format = PNG_FORMAT_RGBA;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // 16-bit files without gAMA are sRGB like 8-bit ones
    RgbaImage out{size.width, size.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    const std::string message = image.message;
    png_image_free(&image);
    if (!ok) return make_error("PNG: " + message);
    return out;
}

// --- JPEG: libjpeg-turbo -------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so the library's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_failed(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}  // warnings (extraneous bytes, a short stream) are not printed

void jpeg_scan_limit(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > max_jpeg_scans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", max_jpeg_scans);
        std::longjmp(errors->jump, 1);
    }
}

// Reads the header and, when `pixels` is given, the whole image as RGBA into it (sized by the caller
// from `size`). Only plain data lives in this frame, since an error leaves it by longjmp.
bool jpeg_read(std::span<const std::uint8_t> b, JpegErrors& errors, ImageSize& size, std::uint8_t* pixels) {
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_failed;
    errors.manager.emit_message = jpeg_quiet;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = jpeg_scan_limit;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, b.data(), static_cast<unsigned long>(b.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!pixels) {
        size = ImageSize{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (static_cast<int>(cinfo.output_width) != size.width || static_cast<int>(cinfo.output_height) != size.height ||
        cinfo.output_components != 4) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG output differs from its header");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(cinfo.output_scanline) * size.width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

Result<ImageSize> jpeg_header(std::span<const std::uint8_t> b) {
    JpegErrors errors;
    ImageSize size;
    if (!jpeg_read(b, errors, size, nullptr)) return make_error(std::string("JPEG header: ") + errors.message);
    return size;
}

Result<RgbaImage> jpeg_pixels(std::span<const std::uint8_t> b, ImageSize size) {
    JpegErrors errors;
    RgbaImage out{size.width, size.height, std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * size.height * 4)};
    if (!jpeg_read(b, errors, size, out.pixels.data())) return make_error(std::string("JPEG: ") + errors.message);
    return out;
}

// --- BMP: stb_image --------------------------------------------------------------------------------------

Result<ImageSize> bmp_header(std::span<const std::uint8_t> b) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &channels))
        return make_error(std::string("BMP header: ") + stbi_failure_reason());
    return ImageSize{w, h};
}

Result<RgbaImage> bmp_pixels(std::span<const std::uint8_t> b, ImageSize size) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &channels, 4);
    if (!data) return make_error(std::string("BMP: ") + stbi_failure_reason());
    RgbaImage out;
    if (w == size.width && h == size.height) out = RgbaImage{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
    stbi_image_free(data);
    if (out.pixels.empty()) return make_error("BMP header changed");
    return out;
}

}  // namespace

Result<ImageSize> probe_image(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return make_error("no image bytes");
    if (bytes.size() > max_image_bytes) return make_error("image of " + std::to_string(bytes.size()) + " bytes is too large");
    const Format format = format_of(bytes);
    Result<ImageSize> size = make_error("not an image of a known format");
    switch (format) {
        case Format::Png: {
            png_image image;
            size = png_header(bytes, image);
            png_image_free(&image);
            break;
        }
        case Format::Jpeg: size = jpeg_header(bytes); break;
        case Format::Bmp: size = bmp_header(bytes); break;
        case Format::Unknown: break;
    }
    if (!size) return size;
    const int w = size->width, h = size->height;
    if (w <= 0 || h <= 0 || w > max_image_side || h > max_image_side ||
        static_cast<std::int64_t>(w) * h > max_image_pixels)
        return make_error("image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels refused");
    if (too_short_for(bytes, format, w, h))
        return make_error(std::to_string(bytes.size()) + " bytes cannot hold an image of " + std::to_string(w) + " x " +
                          std::to_string(h) + " pixels");
    return size;
}

Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
    const auto size = probe_image(bytes);
    if (!size) return make_error(size.error());
    switch (format_of(bytes)) {
        case Format::Png: return png_pixels(bytes, *size);
        case Format::Jpeg: return jpeg_pixels(bytes, *size);
        case Format::Bmp: return bmp_pixels(bytes, *size);
        case Format::Unknown: break;
    }
    return make_error("not an image of a known format");
}

ImageSize fit_within(ImageSize size, int box_w, int box_h) {
    if (size.width <= 0 || size.height <= 0) return ImageSize{1, 1};
    const double k = std::min(static_cast<double>(box_w) / size.width, static_cast<double>(box_h) / size.height);
    auto side = [k](int s) { return std::max(1, static_cast<int>(std::lround(s * k))); };
    return ImageSize{side(size.width), side(size.height)};
}

namespace {

// How the source pixels of one axis share out over the target pixels when reducing (from >= to):
// target j covers source [j s, (j + 1) s) with s = from / to, and source pixel i gives it the covered
// part of itself over s. Each source pixel touches at most two targets.
struct Share {
    int target[2] = {0, 0};
    float weight[2] = {0, 0};
};
std::vector<Share> shares(int from, int to) {
    std::vector<Share> out(static_cast<std::size_t>(from));
    const double s = static_cast<double>(from) / to;
    for (int i = 0; i < from; ++i) {
        Share& share = out[static_cast<std::size_t>(i)];
        const int j = std::min(static_cast<int>(i / s), to - 1);
        const double end = std::min((j + 1) * s, static_cast<double>(from));  // where target j stops
        const double first = std::clamp(std::min(end, i + 1.0) - i, 0.0, 1.0);
        share.target[0] = j;
        share.weight[0] = static_cast<float>(first / s);
        if (first < 1.0 && j + 1 < to) {
            share.target[1] = j + 1;
            share.weight[1] = static_cast<float>((1.0 - first) / s);
        }
    }
    return out;
}

// The area average onto width x height, neither larger than the image; one pass over the source rows,
// so a large image needs no copy of itself.
RgbaImage reduce(const RgbaImage& image, int width, int height) {
    const std::vector<Share> xs = shares(image.width, width), ys = shares(image.height, height);
    std::vector<float> acc(static_cast<std::size_t>(width) * height * 4, 0.0f);
    std::vector<float> row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < image.height; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        const std::uint8_t* src = &image.pixels[static_cast<std::size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x, src += 4) {
            const float a = src[3];
            const float premultiplied[4] = {src[0] * a / 255.0f, src[1] * a / 255.0f, src[2] * a / 255.0f, a};
            const Share& share = xs[static_cast<std::size_t>(x)];
            for (int k = 0; k < 2 && share.weight[k] > 0; ++k) {
                float* d = &row[static_cast<std::size_t>(share.target[k]) * 4];
                for (int c = 0; c < 4; ++c) d[c] += premultiplied[c] * share.weight[k];
            }
        }
        const Share& share = ys[static_cast<std::size_t>(y)];
        for (int k = 0; k < 2 && share.weight[k] > 0; ++k) {
            float* d = &acc[static_cast<std::size_t>(share.target[k]) * width * 4];
            for (std::size_t i = 0; i < row.size(); ++i) d[i] += row[i] * share.weight[k];
        }
    }
    RgbaImage out{width, height, std::vector<std::uint8_t>(acc.size())};
    for (std::size_t p = 0; p < acc.size(); p += 4) {
        const float a = acc[p + 3];
        const float un = a > 0 ? 255.0f / a : 0.0f;
        for (std::size_t c = 0; c < 3; ++c) out.pixels[p + c] = round_byte(acc[p + c] * un);
        out.pixels[p + 3] = round_byte(a);
    }
    return out;
}

}  // namespace

RgbaImage resize_image(const RgbaImage& image, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return RgbaImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    // Reduced axes first, by our own area average (linear in the source's size however large it is);
    // then stb_image_resize enlarges what is left, linear along an enlarged axis and the identity
    // along the other.
    RgbaImage reduced = reduce(image, std::min(image.width, width), std::min(image.height, height));
    if (reduced.width == width && reduced.height == height) return reduced;
    RgbaImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    auto filter = [](int from, int to) { return to > from ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_BOX; };
    stbir_resize(reduced.pixels.data(), reduced.width, reduced.height, 0, out.pixels.data(), width, height, 0,
                 STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filter(reduced.width, width),
                 filter(reduced.height, height), STBIR_COLORSPACE_LINEAR, nullptr);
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
    for (std::size_t p = 0; p < n; ++p) {
        const float alpha = a[p * 4 + 3];
        const float un = alpha > 0 ? 255.0f / alpha : 0.0f;
        for (int c = 0; c < 3; ++c) image.pixels[p * 4 + c] = round_byte(a[p * 4 + c] * un);
        image.pixels[p * 4 + 3] = round_byte(alpha);
    }
}

}  // namespace orvane

/*
 * Serves colour bitmap glyphs to ImGui's atlas through a set of loader hooks. When a source is
 * added, src_init opens its bytes with FreeType, fixes one strike and parks the Face in the
 * source's FontLoaderData, where the later hooks find it until src_destroy. For each character
 * load_glyph loads the strike's bitmap, shrinks it on the CPU and packs it. Two loaders share the
 * same hooks, and the address of the loader on a source tells whether it is limited to emoji
 * presentation.
 */
#include "shell/color_bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "shell/display_text.h"
#include "shell/fonts.h"

namespace orvane {

namespace {

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float strike_ppem = 0.0f;  // pixels per em of the selected strike
};

Face* face_of(ImFontConfig* src) { return static_cast<Face*>(src->FontLoaderData); }

// Also takes a half-built Face, as src_init leaves one on failure, and null. The face goes before
// the library that owns it.
void destroy(Face* f) {
    if (!f) return;
    if (f->face) FT_Done_Face(f->face);
    if (f->library) FT_Done_FreeType(f->library);
    delete f;
}

bool src_init(ImFontAtlas*, ImFontConfig* src) {
    // Comes before any early return: it settles who owns the bytes and clears the pending pointer
    // that install_font_definitions' helper set for this source.
    adopt_shared_font_data(src);
    auto* f = new Face();
    // FreeType reads from these bytes without copying them, so FontData must outlive the Face.
    if (FT_Init_FreeType(&f->library) != 0 ||
        FT_New_Memory_Face(f->library, static_cast<const FT_Byte*>(src->FontData), src->FontDataSize, 0, &f->face) != 0) {
        destroy(f);
        return false;
    }
    if (FT_HAS_FIXED_SIZES(f->face) && f->face->num_fixed_sizes > 0) {
        int best = 0;  // the largest strike scales down best
        for (int i = 1; i < f->face->num_fixed_sizes; ++i) {
            if (f->face->available_sizes[i].y_ppem > f->face->available_sizes[best].y_ppem) best = i;
        }
        if (FT_Select_Size(f->face, best) != 0) {
            destroy(f);
            return false;
        }
    } else if (FT_Set_Pixel_Sizes(f->face, 0, 64) != 0) {
        destroy(f);
        return false;
    }
    f->strike_ppem = static_cast<float>(f->face->size->metrics.y_ppem);
    // Sizes are divided by strike_ppem later, so a face that reports zero is refused here.
    if (f->strike_ppem <= 0.0f) {
        destroy(f);
        return false;
    }
    src->FontLoaderData = f;
    return true;
}

void src_destroy(ImFontAtlas*, ImFontConfig* src) {
    destroy(face_of(src));
    src->FontLoaderData = nullptr;
}

// Declared early because outside_limit, which the hooks call, compares against the loader built
// from those same hooks.
const ImFontLoader* emoji_presentation_loader();

// Whether the source was added to give emoji-presentation characters only, and this is not one (nor
// the colour variant of a character that is drawn as text by default).
bool outside_limit(const ImFontConfig* src, ImWchar codepoint) {
    return src->FontLoader == emoji_presentation_loader() && !has_emoji_presentation(codepoint) &&
           !colour_variant_base(codepoint);
}

// The face's glyph for a code point: a colour variant stands for its base character.
FT_UInt glyph_index(const Face* f, ImWchar codepoint) {
    return FT_Get_Char_Index(f->face, colour_variant_base(codepoint).value_or(codepoint));
}

bool contains_glyph(ImFontAtlas*, ImFontConfig* src, ImWchar codepoint) {
    return !outside_limit(src, codepoint) && glyph_index(face_of(src), codepoint) != 0;
}

bool baked_init(ImFontAtlas*, ImFontConfig* src, ImFontBaked* baked, void*) {
    // A merged source leaves the metrics alone, so its glyphs sit on the first face's baseline.
    if (!src->MergeMode) {
        // Used alone, the face gives the line metrics too.
        const Face* f = face_of(src);
        // FreeType's metrics are in 1/64 pixel at the strike's size. With a strike of 128 and a
        // size of 16 the scale is 0.125, so an ascender of 6080 is 95 px, then 11.875, rounded up
        // to 12.
        const float scale = baked->Size / f->strike_ppem;
        baked->Ascent = std::ceil(f->face->size->metrics.ascender / 64.0f * scale);
        baked->Descent = std::floor(f->face->size->metrics.descender / 64.0f * scale);
    }
    return true;
}

void baked_destroy(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) {}

// Box-filters premultiplied BGRA (FreeType's colour format) down to straight-alpha RGBA.
std::vector<unsigned char> scale_down(const FT_Bitmap& bm, int w, int h) {
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h * 4);
    const int bw = static_cast<int>(bm.width), bh = static_cast<int>(bm.rows);
    for (int ty = 0; ty < h; ++ty) {
        // Integer bounds split the source rows without gaps or overlap: 5 rows into 2 give 0-1 and
        // 2-4. The max keeps at least one row per target row when the bitmap is enlarged, so n is
        // never zero.
        const int y0 = ty * bh / h, y1 = std::max(y0 + 1, (ty + 1) * bh / h);
        for (int tx = 0; tx < w; ++tx) {
            const int x0 = tx * bw / w, x1 = std::max(x0 + 1, (tx + 1) * bw / w);
            double sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = x0; x < x1; ++x) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[x * 4 + c];
                }
            }
            const double n = static_cast<double>((y1 - y0) * (x1 - x0));
            // Averaging happens while colour is still premultiplied, so transparent pixels add no
            // tint at the edges. One opaque red and one clear pixel average to r = a = 127.5;
            // dividing by alpha gives back red 255, with alpha 128.
            const double b = sum[0] / n, g = sum[1] / n, r = sum[2] / n, a = sum[3] / n;
            unsigned char* px = &out[(static_cast<std::size_t>(ty) * w + tx) * 4];
            auto straight = [a](double c) {
                return static_cast<unsigned char>(a > 0 ? std::clamp(std::lround(c * 255.0 / a), 0L, 255L) : 0);
            };
            px[0] = straight(r);
            px[1] = straight(g);
            px[2] = straight(b);
            px[3] = static_cast<unsigned char>(std::lround(a));
        }
    }
    return out;
}

bool load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar codepoint,
                ImFontGlyph* out_glyph, float* out_advance_x) {
    if (outside_limit(src, codepoint)) return false;
    Face* f = face_of(src);
    const FT_UInt index = glyph_index(f, codepoint);
    if (index == 0) return false;
    if (FT_Load_Glyph(f->face, index, FT_LOAD_COLOR) != 0) return false;
    FT_GlyphSlot slot = f->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;

    // A merged source keeps its size relative to the family's first source: baked at 28 with both
    // SizePixels at 14, it draws at 28.
    const float size = src->MergeMode ? baked->Size * src->SizePixels / baked->ContainerFont->Sources[0]->SizePixels
                                      : baked->Size;
    const float scale = size / f->strike_ppem;
    const float advance = slot->advance.x / 64.0f * scale;
    // A request for the advance alone ends here, before any atlas space is taken.
    if (out_advance_x) {
        *out_advance_x = advance;
        return true;
    }
    out_glyph->Codepoint = codepoint;
    out_glyph->AdvanceX = advance;

    const FT_Bitmap& bm = slot->bitmap;
    // The glyph keeps its advance but gets no rectangle; returning true still claims the character
    // for this source.
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_BGRA) return true;  // blank glyph
    // Texture pixels per layout unit. A bitmap 136 wide at scale 0.125 and density 2 becomes 34
    // texture pixels.
    const float density = src->RasterizerDensity * baked->RasterizerDensity;
    const int w = std::max(1, static_cast<int>(std::lround(bm.width * scale * density)));
    const int h = std::max(1, static_cast<int>(std::lround(bm.rows * scale * density)));
    const ImFontAtlasRectId pack_id = ImFontAtlasPackAddRect(atlas, w, h);
    if (pack_id == ImFontAtlasRectId_Invalid) return false;
    ImTextureRect* r = ImFontAtlasPackGetRect(atlas, pack_id);
    const std::vector<unsigned char> pixels = scale_down(bm, w, h);

    const float left = slot->bitmap_left * scale;
    // bitmap_top counts upwards from the baseline, while glyph coordinates grow downwards from the
    // top of the line.
    const float top = baked->Ascent - slot->bitmap_top * scale;
    out_glyph->X0 = left;
    out_glyph->Y0 = top;
    // Derived from the rounded w, not the exact width, so that the quad matches its texture
    // pixels: 34 / 2 = 17 units.
    out_glyph->X1 = left + w / density;
    out_glyph->Y1 = top + h / density;
    out_glyph->Visible = true;
    out_glyph->Colored = true;
    out_glyph->PackId = pack_id;
    ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out_glyph, r, pixels.data(), ImTextureFormat_RGBA32, w * 4);
    return true;
}

ImFontLoader make_loader(const char* name) {
    return make_font_loader(name, {src_init, src_destroy, contains_glyph, baked_init, baked_destroy, load_glyph});
}

const ImFontLoader* emoji_presentation_loader() {
    // Must stay a single static object: outside_limit and colour_emoji_source recognise a limited
    // source by this address.
    static const ImFontLoader loader = make_loader("colour bitmaps (emoji presentation)");
    return &loader;
}

}  // namespace

const ImFontLoader* color_bitmap_font_loader(bool emoji_presentation_only) {
    static const ImFontLoader loader = make_loader("colour bitmaps");
    return emoji_presentation_only ? emoji_presentation_loader() : &loader;
}

const ImFontConfig* colour_emoji_source(const ImFont* font) {
    if (!font) return nullptr;
    for (const ImFontConfig* src : font->Sources) {
        // FontLoaderData is null once src_destroy has run, so a source without an open face is
        // passed over.
        if (src->FontLoader == emoji_presentation_loader() && src->FontLoaderData) return src;
    }
    return nullptr;
}

// Looks `c` up as it is, without mapping colour variants back, so callers pass the base character.
// A null source gives false.
bool colour_face_has(const ImFontConfig* src, char32_t c) {
    return src && src->FontLoaderData && FT_Get_Char_Index(static_cast<const Face*>(src->FontLoaderData)->face, c) != 0;
}

}  // namespace orvane

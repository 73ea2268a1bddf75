#include "shell/display_text.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <fribidi.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/text.h"

namespace orvane {

namespace {

constexpr char32_t variation_selector_16 = 0xFE0F;
constexpr char32_t keycap = 0x20E3;
constexpr char32_t replacement = 0xFFFD;
// What FriBidi leaves where the second letter of a ligature was.
constexpr char32_t ligature_fill = 0xFEFF;

// Right-to-left letters, Arabic digits and the bidi controls: a line without any of them is left to
// right from end to end and has nothing to join.
bool reorders(char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type);
}

// Characters that need no look-up: Latin up to the combining accents, the punctuation, arrows and
// symbols blocks without their bidi controls, combining marks for symbols and the few that
// composition replaces, and the private use area (the icon font) outside the colour variants. None
// of them is right to left, and none is changed by composition or joins a character before it, so a
// text of nothing else draws as it is stored. Most texts the window draws are of these alone.
bool drawn_as_stored(char32_t c) {
    if (c < 0x0300) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return c < colour_variants_first || c > colour_variants_last;
    if (c < 0x2002 || c > 0x2BFF) return false;
    return !(c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
             (c >= 0x20D0 && c <= 0x20FF) || c == 0x2126 || c == 0x212A || c == 0x212B || c == 0x2329 ||
             c == 0x232A || c == 0x2ADC);
}

// Bidi controls and the ligature filler: they steer the reordering and take no space.
bool dropped_after_reordering(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == ligature_fill;
}

const icu::Normalizer2* nfc() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

bool is_nfc(std::string_view text) {
    const icu::Normalizer2* n = nfc();
    if (!n) return true;
    UErrorCode status = U_ZERO_ERROR;
    const bool yes = n->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_FAILURE(status) || yes;
}

std::u32string composed(const std::u32string& text) {
    const icu::Normalizer2* n = nfc();
    if (!n) return text;
    icu::UnicodeString source = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                              static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = n->normalize(source, status);
    if (U_FAILURE(status)) return text;
    std::u32string out(static_cast<std::size_t>(result.countChar32()), U'\0');
    status = U_ZERO_ERROR;
    result.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
    return U_FAILURE(status) ? text : out;
}

// The text's own characters where the colour variants lie are drawn as U+FFFD.
void replace_variant_lookalikes(std::u32string& text) {
    for (char32_t& c : text) {
        if (c >= colour_variants_first && c <= colour_variants_last) c = replacement;
    }
}

// "base, U+FE0F" becomes the base's colour variant when the colour face has the base. Done after the
// reordering: the selector stays after its base there, and the variant, a private-use character,
// would count as a left-to-right letter where the base is neutral. Keycap bases (digits, # and *)
// are left: their emoji is the whole keycap sequence, which stays drawn as parts.
std::u32string with_colour_variants(const std::u32string& line, const ColourFaceLookup& colour_face_has) {
    if (!colour_face_has || line.find(variation_selector_16) == std::u32string::npos) return line;
    std::u32string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        const bool selected = i + 1 < line.size() && line[i + 1] == variation_selector_16;
        const bool keycap_base = c < 0x80;
        const bool keycap_follows = i + 2 < line.size() && line[i + 2] == keycap;
        if (selected && !keycap_base && !keycap_follows && colour_face_has(c)) {
            if (const std::optional<char32_t> variant = colour_variant_of(c)) {
                out += *variant;
                ++i;  // the selector has done its work
                continue;
            }
        }
        out += c;
    }
    return out;
}

// One line: Arabic joining and ligatures, mirroring, then the runs in visual order.
std::u32string visual_line(std::u32string line) {
    const auto n = static_cast<FriBidiStrIndex>(line.size());
    if (n == 0) return line;
    auto* chars = reinterpret_cast<FriBidiChar*>(line.data());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    std::vector<FriBidiArabicProp> joining(line.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0) {
        return line;
    }
    fribidi_get_joining_types(chars, n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(), chars);
    // Marks after their base in the visual order too: the faces place a mark over the glyph before it.
    if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, direction, levels.data(), chars, nullptr) ==
        0) {
        return line;
    }
    std::erase_if(line, dropped_after_reordering);
    return line;
}

}  // namespace

bool quick_scan_passes(char32_t c) { return drawn_as_stored(c); }

namespace {

struct ColourVariants {
    std::mutex mutex;
    std::unordered_map<char32_t, char32_t> of_base;
    std::vector<char32_t> bases;  // by place
};

ColourVariants& colour_variants() {
    static ColourVariants variants;
    return variants;
}

}  // namespace

std::optional<char32_t> colour_variant_of(char32_t base) {
    ColourVariants& v = colour_variants();
    std::lock_guard lock(v.mutex);
    if (auto it = v.of_base.find(base); it != v.of_base.end()) return it->second;
    const char32_t next = colour_variants_first + static_cast<char32_t>(v.bases.size());
    if (next > colour_variants_last) return std::nullopt;
    v.bases.push_back(base);
    v.of_base.emplace(base, next);
    return next;
}

std::optional<char32_t> colour_variant_base(char32_t c) {
    if (c < colour_variants_first || c > colour_variants_last) return std::nullopt;
    ColourVariants& v = colour_variants();
    std::lock_guard lock(v.mutex);
    const std::size_t place = c - colour_variants_first;
    if (place >= v.bases.size()) return std::nullopt;
    return v.bases[place];
}

bool needs_display_form(std::string_view text) {
    bool ascii = true;
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return false;
    bool all_as_stored = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = next_char(text, pos);
        // An invalid byte decodes as U+FFFD over one byte.
        if (c == replacement && (pos - at != 3 || text.compare(at, 3, "\xEF\xBF\xBD") != 0)) return true;
        if (drawn_as_stored(c)) continue;
        all_as_stored = false;
        if (c == variation_selector_16 || (c >= colour_variants_first && c <= colour_variants_last) || reorders(c)) {
            return true;
        }
    }
    return !all_as_stored && !is_nfc(text);
}

std::string display_form(std::string_view text, const ColourFaceLookup& colour_face_has) {
    if (!needs_display_form(text)) return std::string(text);
    std::u32string chars = composed(to_u32(text));
    replace_variant_lookalikes(chars);
    std::u32string out;
    out.reserve(chars.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = chars.find(U'\n', start);
        const std::u32string line = chars.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        out += with_colour_variants(visual_line(line), colour_face_has);
        if (end == std::u32string::npos) break;
        out += U'\n';
        start = end + 1;
    }
    return to_utf8(out);
}

}  // namespace orvane

/*
 * Restyles text by swapping ASCII characters for Unicode look-alikes. apply_text_fx picks the
 * style, each style hands map_ascii a rule for one character, and map_ascii walks the bytes while
 * put_utf8 writes the results. No state is kept between calls.
 */
#include "engine/text_fx.h"


namespace orvane {

namespace {

// Indexed by letter from a to z; x keeps its plain form.
constexpr char32_t small_caps[26] = {
    0x1D00, 0x0299, 0x1D04, 0x1D05, 0x1D07, 0xA730, 0x0262, 0x029C, 0x026A, 0x1D0A, 0x1D0B, 0x029F, 0x1D0D,
    0x0274, 0x1D0F, 0x1D18, 0x01EB, 0x0280, 0xA731, 0x1D1B, 0x1D1C, 0x1D20, 0x1D21, U'x', 0x028F, 0x1D22};

// Writes the UTF-8 form of c at p and returns the position after it.
inline char* put_utf8(char* p, char32_t c) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// Only ASCII characters are ever mapped, each to at most four bytes; everything else is copied.
template <typename Map>
std::string map_ascii(std::string_view text, Map map) {
    std::string out;
    // Four bytes is the longest UTF-8 form, so writing through p cannot pass the end. The last
    // resize cuts the surplus.
    out.resize(text.size() * 4);
    char* p = out.data();
    for (unsigned char b : text) {
        // Bytes from 0x80 up belong to multi-byte characters; copying them one by one leaves those
        // characters whole.
        if (b < 0x80) p = put_utf8(p, map(b));
        else *p++ = static_cast<char>(b);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace

std::string to_small_caps(std::string_view text) {
    return map_ascii(text, [](char32_t c) -> char32_t {
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
        return (c >= U'a' && c <= U'z') ? small_caps[c - U'a'] : c;
    });
}

std::string to_fullwidth(std::string_view text) {
    return map_ascii(text, [](char32_t c) -> char32_t {
        // The space lies outside the shifted range, where '!' 0x21 becomes 0xFF01, so it needs its
        // own case.
        if (c == U' ') return 0x3000;
        if (c >= 0x21 && c <= 0x7E) return c + 0xFEE0;
        return c;
    });
}

std::string to_math_bold(std::string_view text) {
    return map_ascii(text, [](char32_t c) -> char32_t {
        // Each range has its own offset: 'A' 0x41 gives 0x1D400, 'a' 0x61 gives 0x1D41A, '0' 0x30
        // gives 0x1D7CE.
        if (c >= U'A' && c <= U'Z') return c + 0x1D3BF;
        if (c >= U'a' && c <= U'z') return c + 0x1D3B9;
        if (c >= U'0' && c <= U'9') return c + 0x1D79E;
        return c;
    });
}

std::string apply_text_fx(std::string_view text, TextFx fx) {
    switch (fx) {
        case TextFx::SmallCaps: return to_small_caps(text);
        case TextFx::Fullwidth: return to_fullwidth(text);
        case TextFx::Bold: return to_math_bold(text);
        case TextFx::Normal: break;
    }
    return std::string(text);
}

}  // namespace orvane

#pragma once
// How a text is drawn, as against how it is stored and sent. The toolkit draws one glyph per code
// point, left to right, in the order of the bytes; the form made here gives it what it needs for
// that to look right:
// - canonical composition (NFC), so that a letter and a following accent become the one precomposed
//   glyph where Unicode has one;
// - a character followed by U+FE0F (the emoji variation selector) turned into a private code point
//   that the colour emoji face answers for, when that face has the character;
// - Arabic letters in their joined (presentation) forms, with the mandatory lam-alef ligatures;
// - each line's right-to-left runs in visual order, brackets inside them mirrored, and the bidi
//   controls (which have done their work) left out.
// None of it is ever stored or sent.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Whether the colour emoji face can draw a character; empty when there is no such face.
using ColourFaceLookup = std::function<bool(char32_t)>;

// False when `text` draws as it is stored, which is the case for nearly every text the window shows
// (plain ASCII is answered without decoding). Cheap enough to ask for every text of every frame.
bool needs_display_form(std::string_view text);

// Whether the scan of needs_display_form lets `c` pass without asking the bidi and composition
// tables (exposed for the test that checks those tables agree).
bool quick_scan_passes(char32_t c);

// The form to draw. Lines (split at line feeds) are reordered one by one, each in the direction of
// its first strong character; invalid bytes become U+FFFD.
std::string display_form(std::string_view text, const ColourFaceLookup& colour_face_has);

// "base, U+FE0F" drawn from the colour face is drawn as a private-use code point of its own, handed
// out the first time the base is met and kept for the life of the process. The toolkit keeps a table
// per font size as long as the highest code point it has drawn, so the variants lie in the basic
// plane (as the Arabic presentation forms do) rather than in the supplementary private use planes,
// which would cost megabytes per size. Some 200 characters have a colour variant; there are 1024
// places. A text's own characters in those places are drawn as U+FFFD, so the two never meet.
inline constexpr char32_t colour_variants_first = 0xF400;
inline constexpr char32_t colour_variants_last = 0xF7FF;
// The variant of `base`; none when every place is taken.
std::optional<char32_t> colour_variant_of(char32_t base);
// The base of a variant handed out; none for any other code point.
std::optional<char32_t> colour_variant_base(char32_t c);

}  // namespace orvane

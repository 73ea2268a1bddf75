/*
 * Names the private-use code points the interface draws as icons, so callers write a name instead
 * of a number. Each value lies between 0xE036 and 0xECFE and so fits ImGui's default 16-bit
 * ImWchar. To appear as text a constant must first become UTF-8, where each takes three bytes:
 * 0xE3D0 becomes EE 8F 90. The same constant serves both icon sets, so the caller's font family
 * alone decides the look, and measuring and painting must use the same family.
 */
#pragma once
// The icon font's glyphs by name (Phosphor's names, with "_" for "-"). The regular and the filled
// set share code points: a glyph is drawn filled by choosing the "ph-fill" family.
namespace orvane::icon {

// The list is sorted by name, not by value: 0xE610 is followed by 0xEAE2 and then 0xE210. Add new
// entries by name and take each number from the font itself; it can't be worked out from its
// neighbours.
inline constexpr char32_t arrow_clockwise = 0xE036;
inline constexpr char32_t arrow_counter_clockwise = 0xE038;
inline constexpr char32_t arrow_down = 0xE03E;
inline constexpr char32_t arrow_square_out = 0xE5DE;
inline constexpr char32_t broadcast = 0xE0F2;
inline constexpr char32_t chat_circle_text = 0xE16E;
inline constexpr char32_t check = 0xE182;
inline constexpr char32_t check_circle = 0xE184;
inline constexpr char32_t clock = 0xE19A;
inline constexpr char32_t coffee = 0xE1C2;
inline constexpr char32_t cpu = 0xE610;
inline constexpr char32_t dots_six_vertical = 0xEAE2;
inline constexpr char32_t drop = 0xE210;
inline constexpr char32_t eye = 0xE220;
inline constexpr char32_t eye_slash = 0xE224;
inline constexpr char32_t gear_six = 0xE272;
inline constexpr char32_t hourglass_medium = 0xE2B8;
inline constexpr char32_t house = 0xE2C2;
inline constexpr char32_t info = 0xE2CE;
inline constexpr char32_t lightning = 0xE2DE;
inline constexpr char32_t magnifying_glass = 0xE30C;
inline constexpr char32_t memory = 0xE9C4;
inline constexpr char32_t microphone_stage = 0xE75C;
inline constexpr char32_t minus = 0xE32A;
inline constexpr char32_t music_notes = 0xE340;
inline constexpr char32_t palette = 0xE6C8;
inline constexpr char32_t paper_plane_tilt = 0xE398;
inline constexpr char32_t pause = 0xE39E;
inline constexpr char32_t pencil_simple = 0xE3B4;
inline constexpr char32_t person_arms_spread = 0xECFE;
inline constexpr char32_t play = 0xE3D0;
inline constexpr char32_t plugs_connected = 0xEB5A;
inline constexpr char32_t plus = 0xE3D4;
inline constexpr char32_t plus_circle = 0xE3D6;
inline constexpr char32_t shield_check = 0xE40C;
inline constexpr char32_t sign_in = 0xE428;
inline constexpr char32_t sign_out = 0xE42A;
inline constexpr char32_t skip_back = 0xE5A4;
inline constexpr char32_t skip_forward = 0xE5A6;
inline constexpr char32_t sliders_horizontal = 0xE434;
inline constexpr char32_t sparkle = 0xE6A2;
inline constexpr char32_t squares_four = 0xE464;
// The send button swaps between this glyph and `play`, both drawn from the filled family, so both
// must exist in that font.
inline constexpr char32_t stop = 0xE46C;
inline constexpr char32_t stop_circle = 0xE46E;
inline constexpr char32_t t_shirt = 0xE670;
inline constexpr char32_t text_aa = 0xE6EE;
inline constexpr char32_t text_t = 0xE48A;
inline constexpr char32_t timer = 0xE492;
inline constexpr char32_t trash = 0xE4A6;
inline constexpr char32_t user = 0xE4C2;
inline constexpr char32_t user_circle = 0xE4C4;
inline constexpr char32_t users = 0xE4D6;
inline constexpr char32_t virtual_reality = 0xE7B8;
inline constexpr char32_t warning = 0xE4E0;
inline constexpr char32_t x = 0xE4F6;

}  // namespace orvane::icon

#pragma once
// The Avatar size page: the size figure and readout with a fine editor, a logarithmic slider,
// presets, and the live link to VRChat's /avatar/eyeheight.
#include <string>
#include <string_view>

#include "engine/avatar_osc.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"
#include "shell/widgets.h"

namespace orvane {

// The height the avatar has without scaling: the first usable eye height VRChat reported, within
// 1 cm and 100 m, else 1.6 m.
float normal_eye_height(const AvatarOsc& avatar);

// "5.0 cm", "20 cm", "1.60 m", "40.0 m".
std::string format_length(float metres);
// Three significant digits: 1.2345 → 1.23, 0.012345 → 0.0123; zero and below unchanged.
float round_to_3_digits(float v);

// The slider's logarithmic scale: 1 cm at 0, 10 cm at 0.25, 1 m at 0.5, 100 m at 1.
float height_to_slider(float metres);
float slider_to_height(float t);

// "1.00× your normal size", "2.00× smaller than normal".
std::string size_ratio_text(float height, float normal);

// The editor's steps: a quarter down or up, to three digits, within 1 cm and 100 m.
float height_step_down(float height);
float height_step_up(float height);
bool can_step_down(float height);
bool can_step_up(float height);

struct SizePreset {
    std::string_view label;
    float height;  // metres; the "Normal" row takes the normal height
};
inline constexpr SizePreset size_presets[] = {
    {"Ant \u00B7 1 cm", 0.01f},   {"Mouse \u00B7 5 cm", 0.05f}, {"Pocket \u00B7 20 cm", 0.2f},
    {"Kid \u00B7 1 m", 1.0f},     {"Normal", 0.0f},             {"Tall \u00B7 2.5 m", 2.5f},
    {"Giant \u00B7 10 m", 10.0f}, {"Kaiju \u00B7 40 m", 40.0f}, {"Titan \u00B7 100 m", 100.0f},
};

// The logarithmic slider on `height`; the response reports a change when the value was written.
Response eye_height_slider(const UiCtx& ctx, float& height);

void avatar_size_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane

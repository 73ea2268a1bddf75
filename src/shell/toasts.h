#pragma once
// Toasts: short notices that rise from the bottom of the central area, stay three seconds and fade.
//
// Anything in the frame pushes one into the application's list:
//   push_toast(toasts, now, icon::broadcast, "Sending to VRChat", theme.green);
// and the frame update, after the three columns, ages and draws them:
//   show_toasts(toasts, now, ImRect(viewport->Pos, viewport->Pos + viewport->Size));
// (the same as age_toasts followed by paint_toasts).
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/palette.h"

namespace orvane {

inline constexpr std::size_t max_toasts = 3;
inline constexpr double toast_lifetime = 3.0;

struct Toast {
    std::string text;
    char32_t icon = 0;  // a glyph of the filled icon font, drawn with "ph-fill"
    double created = 0.0;  // GUI time it was pushed
    Rgba colour;  // the glyph's and the border's colour: as a rule green, amber, red or text_dim of the Theme
};

// Appends a toast made at GUI time `now`; beyond 3 entries the oldest (the first) goes at once.
// One form takes the text over, the other copies it.
void push_toast(std::vector<Toast>& toasts, double now, char32_t icon, std::string&& text, Rgba colour);
void push_toast(std::vector<Toast>& toasts, double now, char32_t icon, const std::string& text, Rgba colour);

// Removes every toast 3.0 s old or older at `now`, keeping the order of the rest.
void age_toasts(std::vector<Toast>& toasts, double now);

// Draws the toasts, newest lowest, on the foreground layer clipped to `screen` (the window's area),
// and asks for the next frame at once while any is shown. The stack is centred between the side columns.
void paint_toasts(const std::vector<Toast>& toasts, double now, const ImRect& screen);

// age_toasts, then paint_toasts.
void show_toasts(std::vector<Toast>& toasts, double now, const ImRect& screen);

// Where a toast sits and how visible it is at age `age` in slot `slot` (0 the newest).
struct ToastPlacement {
    float centre_y_from_bottom = 0;  // the pill's centre, above the screen's bottom edge
    float opacity = 0;               // k
};
ToastPlacement toast_placement(double age, std::size_t slot);

}  // namespace orvane

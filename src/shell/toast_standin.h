#pragma once
// Stand-in for the window's notices until their own module is in: the list the window keeps and the
// one call that adds to it. Only the record and the push are here; nothing draws them yet.
// Replace this header by the real toasts module (same record fields, same push).
#include <string>
#include <utility>
#include <vector>

#include "shell/palette.h"

namespace orvane {
namespace toast_standin {

struct Toast {
    std::string text;
    const char* icon = "";  // one glyph of the filled icon set, UTF-8
    double created = 0.0;   // GUI seconds
    Rgba colour;
};

inline constexpr std::size_t max_toasts = 3;

// Appends a notice; the oldest goes when more than three are left.
inline void push_toast(std::vector<Toast>& toasts, double now, const char* icon, std::string text, Rgba colour) {
    toasts.push_back(Toast{std::move(text), icon, now, colour});
    if (toasts.size() > max_toasts) toasts.erase(toasts.begin());
}

}  // namespace toast_standin

using toast_standin::push_toast;
using toast_standin::Toast;

}  // namespace orvane

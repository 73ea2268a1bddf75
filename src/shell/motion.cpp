/*
 * Turns the GUI clock into eased values for widgets, with per-key state held in gui_memory().
 * Fades and tweens are computed from a start time, while animated booleans step by the time since
 * their last call. Whatever is short of its end goes through keep_moving, so the repaint request
 * and transition count are complete only after the last widget is drawn.
 */
#include "shell/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/gui_memory.h"

namespace orvane {

float ease_out_cubic(float x) {
    const float u = 1.0f - x;
    return 1.0f - u * u * u;
}

// Overshoots before settling: x = 0.5 already gives about 1.09, so callers must tolerate values
// above 1.
float ease_out_back(float x) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    const float u = x - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

double gui_now() { return ImGui::GetTime(); }

void request_repaint(double seconds) {
    GuiMemory& memory = gui_memory();
    // The smallest delay wins, so a later, more patient request cannot postpone an earlier one.
    memory.repaint_after = std::min(memory.repaint_after, std::max(seconds, 0.0));
}

double requested_repaint_after() { return gui_memory().repaint_after; }

int transitions_under_way() { return gui_memory().transitions; }

namespace {

float progress(double now, double start, float duration) {
    const float t = static_cast<float>(now - start) / duration;
    return std::min(1.0f, std::max(0.0f, t));  // a NaN from a zero duration becomes 0 here
}

// A transition short of its end: another frame at once, and one more counted as under way.
void keep_moving() {
    request_repaint();
    ++gui_memory().transitions;
}

}  // namespace

float fade_progress(double start, float duration) {
    const float t = progress(gui_now(), start, duration);
    if (t < 1.0f) keep_moving();
    return t;
}

float tween(ImGuiID id, float target, float duration) {
    const double now = gui_now();
    // A start of -100 puts a new key's transition in the past, so it shows its target at once.
    auto [it, fresh] = gui_memory().tweens.try_emplace(id, TweenState{-100.0, target, target});
    TweenState& s = it->second;
    if (std::fabs(s.to - target) > std::numeric_limits<float>::epsilon()) {
        // Taken from the old endpoints before they are overwritten: a 0 to 1 tween reversed at
        // half time restarts from 0.875.
        const float shown = s.from + (s.to - s.from) * ease_out_cubic(progress(now, s.start, duration));
        s = TweenState{now, shown, target};
    }
    const float t = progress(now, s.start, duration);
    if (t < 1.0f) keep_moving();
    return s.from + (s.to - s.from) * ease_out_cubic(t);
}

float animate_bool(ImGuiID id, bool value, float duration) {
    const double now = gui_now();
    const float target = value ? 1.0f : 0.0f;
    auto [it, fresh] = gui_memory().bools.try_emplace(id, BoolAnimation{target, now});
    BoolAnimation& a = it->second;
    if (!fresh) {
        const double dt = std::max(now - a.last_time, 0.0);
        const float step = duration > 0.0f ? static_cast<float>(dt / duration) : 1.0f;
        // Clamping lands exactly on the target, which the comparison below relies on. With 0.18 s,
        // a 0.09 s gap moves 0.5.
        a.value = a.value < target ? std::min(a.value + step, target) : std::max(a.value - step, target);
        a.last_time = now;
    }
    if (a.value != target) keep_moving();
    return a.value;
}

ImRect fade_in(double start, unsigned slot, const std::function<void(float t)>& card) {
    // Slot 2 starts 0.09 s late; until then t stays 0 and frames keep being requested.
    const double own_start = start + slot * fade_in_stagger;
    const float t = fade_progress(own_start, fade_in_duration);
    ImGui::BeginGroup();
    card(t);
    ImGui::EndGroup();
    return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

ImGuiID derived_id(ImGuiID id, const char* salt) { return ImHashStr(salt, 0, id); }

}  // namespace orvane

#pragma once
// Motion of the widget kit: easing curves, time-based progress, per-key animated numbers and booleans,
// the staggered fade-in of cards, and the repaint requests that keep unfinished animations moving.
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

namespace orvane {

// Hover animations and other unnamed transitions use this time, the style's animation time.
inline constexpr float standard_animation_time = 0.18f;
// Cards start 0.045 s apart after a page change and each fades in over 0.4 s.
inline constexpr double fade_in_stagger = 0.045;
inline constexpr float fade_in_duration = 0.4f;

float ease_out_cubic(float x);
float ease_out_back(float x);

// The GUI clock: seconds of the current frame.
double gui_now();

// Asks for another frame at once (or after `seconds`); the run loop reads the earliest request.
void request_repaint(double seconds = 0.0);
// The earliest request of this frame, infinity when nothing asked.
double requested_repaint_after();
// How many transitions (fades, tweens, animated booleans) this frame drew short of their end; none
// once the page stands still (motion that never ends, as the backdrop's, is not counted).
int transitions_under_way();

// Linear progress from `start` over `duration`, 0..1; asks for another frame while below 1.
float fade_progress(double start, float duration);

// The value of key `id` easing toward `target` over `duration` with ease-out cubic. The first call
// shows the target at once; a changed target continues from the value shown without a jump.
float tween(ImGuiID id, float target, float duration);

// The toolkit's boolean animation: 0..1, moving linearly toward `value` over `duration`.
float animate_bool(ImGuiID id, bool value, float duration = standard_animation_time);

// Runs `card` in a group, handing it its fade value t (0..1): the card in `slot` starts
// slot * 0.045 s after `start` and takes 0.4 s. Returns the group's rectangle.
ImRect fade_in(double start, unsigned slot, const std::function<void(float t)>& card);

// A key derived from another for a widget's second or third animation.
ImGuiID derived_id(ImGuiID id, const char* salt);

}  // namespace orvane

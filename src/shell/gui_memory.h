#pragma once
// Per-window state kept inside the ImGui context: the animation records of the widget kit, the font
// families, and the frame's repaint request. It is made on first use and freed with the context.
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <imgui.h>

namespace orvane {

struct TweenState {
    double start = -100.0;  // GUI time the current run began
    float from = 0.0f;      // value at that time
    float to = 0.0f;        // target of the run
};

struct BoolAnimation {
    float value = 0.0f;
    double last_time = 0.0;
};

// The font families that start-up builds; any may be null before it has run.
struct FontFamilies {
    ImFont* proportional = nullptr;
    ImFont* monospace = nullptr;
    ImFont* bold = nullptr;
    ImFont* display = nullptr;
    ImFont* ph_fill = nullptr;
};

// One text the kit painted, as a test probe records it.
struct DrawnText {
    std::string text;  // as the caller gave it
    ImVec2 pos;
    float size = 0;
    ImU32 colour = 0;
    ImFont* font = nullptr;
    std::string shown;  // as it went to the toolkit (shell/shown_text.h)
};

// A text's drawn form, kept while frames keep asking for it.
struct ShownText {
    std::string form;
    int last_frame = 0;
};

struct GuiMemory {
    std::unordered_map<ImGuiID, TweenState> tweens;
    std::unordered_map<ImGuiID, BoolAnimation> bools;
    FontFamilies fonts;
    // Seconds after which this frame asked to be followed by another; infinity when nothing asked.
    double repaint_after = std::numeric_limits<double>::infinity();
    // Transitions (fades, tweens, animated switches) this frame drew short of their end.
    int transitions = 0;
    // When set (by tests), every text the kit paints is recorded here.
    std::vector<DrawnText>* text_probe = nullptr;
    // Drawn forms of the texts that need one, by text (shell/shown_text.h); pruned as frames begin.
    std::unordered_map<std::string, ShownText> shown_texts;
    // User textures let go of whose renderer copy is not freed yet (retire_user_texture).
    std::vector<ImTextureData*> retired_textures;
};

// Records a painted text when a probe is set; `shown` is what was handed to the toolkit.
void probe_text(std::string_view text, ImVec2 pos, float size, ImU32 colour, ImFont* font,
                std::string_view shown);

// The memory of the current ImGui context.
GuiMemory& gui_memory();

// Lets go of a registered user texture made with IM_NEW. One the renderer never created is freed at
// once; otherwise the renderer is asked to destroy its copy, and the record is unregistered and freed
// at the start of the first frame after it did (ImGui itself never tells a renderer to drop a user
// texture, so without this every replaced texture would stay in graphics memory).
void retire_user_texture(ImTextureData* texture);

}  // namespace orvane

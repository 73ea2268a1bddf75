#include "shell/app.h"

#include <cmath>

#include <GLFW/glfw3.h>

#include "shell/fonts.h"
#include "shell/motion.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// Width of the side columns the layout reserves; the page header sits between them.
constexpr float left_column_width = 236.0f;

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::array<float, 4> App::clear_color() {
    const float c = std::round(12.0f * 180.0f / 255.0f) / 255.0f;
    return {c, c, c, 180.0f / 255.0f};
}

void App::update() {
    const double now = gui_now();
    auto shared = shared_->lock();
    const Config& config = shared->config;

    // The accent eases toward its target over 0.7 s; the style follows only when it changed.
    const Rgba target = accent_color(config.accent);
    const Rgba accent = rgb(channel(tween(ImHashStr("accent.r"), target.r, 0.7f)),
                            channel(tween(ImHashStr("accent.g"), target.g, 0.7f)),
                            channel(tween(ImHashStr("accent.b"), target.b, 0.7f)));
    theme_ = make_theme(accent);
    style_cache_.apply(ImGui::GetStyle(), accent, theme_);

    const bool focused = window_ && glfwGetWindowAttrib(window_, GLFW_FOCUSED);
    bool playing = false;
    if (workers_.media) {
        auto media = workers_.media->lock();
        playing = media->snapshot && media->snapshot->playing;
    }
    request_repaint(focused || playing ? 0.016 : 0.25);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    paint_background(ImGui::GetBackgroundDrawList(), ImRect(viewport->Pos, viewport->Pos + viewport->Size), now);

    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##orvane", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    page_header(now);
    ImGui::End();

    repaint_after_ = requested_repaint_after();
}

void App::paint_background(ImDrawList* dl, const ImRect& area, double now) {
    const float w = area.GetWidth(), h = area.GetHeight();
    fill_rect(dl, area, 0, theme_.bg);
    struct Blob {
        float fx, fy, side;
        std::uint8_t alpha;
    };
    static constexpr Blob blobs[] = {{0.30f, 0.10f, 1000, 30}, {0.85f, 0.75f, 820, 20}};
    for (int i = 0; i < 2; ++i) {
        const float a = 2.4f * i + 0.13f * static_cast<float>(now);
        const ImVec2 c(area.Min.x + blobs[i].fx * w + 70 * std::cos(a), area.Min.y + blobs[i].fy * h + 50 * std::sin(a));
        const float half = blobs[i].side / 2;
        paint_texture(dl, *glow_texture_, ImRect(c.x - half, c.y - half, c.x + half, c.y + half),
                      at_alpha(theme_.accent_color, blobs[i].alpha));
    }
    paint_vertical_gradient(dl, ImRect(ImVec2(area.Min.x, area.Min.y + 0.3f * h), area.Max), transparent,
                            at_alpha(theme_.bg, 235));
}

void App::page_header(double) {
    const PageInfo& info = page_info(page_);
    const float p = fade_progress(page_since_, 0.35f);
    const float e = ease_out_cubic(p);
    ImGui::SetCursorPos(ImVec2(left_column_width + 30, 22));
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    ImGui::Dummy(ImVec2(0, std::round((1 - e) * 6 * 32) / 32));
    const auto alpha = static_cast<std::uint8_t>(std::clamp(e * 255.0f, 0.0f, 255.0f));
    label(info.title, 28, at_alpha(theme_.text_main, alpha), Family::Display);
    label(info.subtitle, 13.5f, at_alpha(theme_.text_dim, alpha));
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

}  // namespace orvane

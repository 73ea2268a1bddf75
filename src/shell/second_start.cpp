#include "shell/second_start.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "platform/front_request.h"
#include "platform/instance_lock.h"
#include "shell/fonts.h"
#include "shell/native_window.h"
#include "shell/palette.h"
#include "shell/text_map.h"
#include "shell/type_scale.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// How long a start looks for the running copy's id: its holder writes it right after taking the
// lock, so only a start that came at that very moment (or a holder that is no copy of ours) waits.
constexpr auto holder_search = std::chrono::seconds(1);
constexpr auto holder_search_step = std::chrono::milliseconds(20);

// The message and a button that closes it; Enter, Escape and the window's close button do too.
void show_already_running() {
    WindowOptions options = program_window_options(440, 132);
    options.resizable = false;
    auto opened = open_native_window("Orvane Chatbox", options);
    if (!opened) return;  // no display: the line on the error stream is all there is
    GLFWwindow* window = *opened;
    install_font_definitions(build_font_definitions(system_font_sources()));
    const Theme theme = make_theme(accent_color(Accent::Blue));
    build_style(ImGui::GetStyle(), theme.accent_color, theme);
    const std::unique_ptr<TextMap> text_map = TextMap::from_environment();
    const ImVec4 bg = to_imgui_vec4(theme.bg);
    for (bool done = false; !done;) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        if (text_map) text_map->begin_frame();
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 22));
        ImGui::Begin("##already-running", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        label(bold_text(std::string(already_running_text), type::title), theme.text_main);
        label("Its window could not be brought forward: look for it on your desktop.", type::small, theme.text_dim);
        constexpr float button_width = 96;  // wider than its word
        ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - 24 - button_width, ImGui::GetWindowHeight() - 22 - 34));
        done = pill_button(theme, false, "", "Close", button_width).clicked || ImGui::IsKeyPressed(ImGuiKey_Enter) ||
               ImGui::IsKeyPressed(ImGuiKey_KeypadEnter) || ImGui::IsKeyPressed(ImGuiKey_Escape);
        ImGui::End();
        if (text_map) text_map->end_frame();
        render_frame(window, {bg.x, bg.y, bg.z, 1.0f});
        glfwSwapBuffers(window);
        glfwWaitEventsTimeout(0.25);
        done = done || glfwWindowShouldClose(window);
    }
}

}  // namespace

std::optional<FileLock> defer_to_running_copy(const std::filesystem::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + holder_search;
    for (;;) {
        if (const auto holder = instance_lock_holder(folder); holder && send_front_request(*holder)) {
            std::fprintf(stderr, "%s Its window was asked to come to the front.\n", already_running_text.data());
            return std::nullopt;
        }
        // The copy may have ended meanwhile (closed just before this start): then this one runs.
        if (auto lock = take_instance_lock(folder); lock && lock->held()) return std::move(*lock);
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(holder_search_step);
    }
    std::fprintf(stderr, "%s\n", already_running_text.data());
    show_already_running();
    return std::nullopt;
}

}  // namespace orvane

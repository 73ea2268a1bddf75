#include "shell/second_start.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "platform/running_copy.h"
#include "shell/fonts.h"
#include "shell/native_window.h"
#include "shell/palette.h"
#include "shell/text_map.h"
#include "shell/type_scale.h"
#include "shell/widgets.h"

namespace orvane {

namespace {

// How long a start waits for the running copy's answer before it says so in a window: a copy answers
// within a frame or two, one still starting once its window is up.
constexpr auto answer_wait = std::chrono::seconds(2);
constexpr auto answer_step = std::chrono::milliseconds(50);

// The message and a button that closes it; Enter, Escape and the window's close button do too. It
// goes by itself when the copy answers after all or the lock comes free: the outcome says which, or
// Waiting when the user closed it.
RunningCopyRequest::Outcome show_already_running(RunningCopyRequest& request) {
    using Outcome = RunningCopyRequest::Outcome;
    WindowOptions options = program_window_options(440, 132);
    options.resizable = false;
    auto opened = open_native_window("Orvane Chatbox", options);
    if (!opened) return Outcome::Waiting;  // no display: the line on the error stream is all there is
    GLFWwindow* window = *opened;
    install_font_definitions(build_font_definitions(system_font_sources()));
    const Theme theme = make_theme(accent_color(Accent::Blue));
    build_style(ImGui::GetStyle(), theme.accent_color, theme);
    std::unique_ptr<TextMap> text_map = TextMap::from_environment();
    const ImVec4 bg = to_imgui_vec4(theme.bg);
    Outcome outcome = Outcome::Waiting;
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
        glfwWaitEventsTimeout(0.1);
        done = done || glfwWindowShouldClose(window);
        if (!done) {
            outcome = request.step(std::chrono::milliseconds(0));
            done = outcome != Outcome::Waiting;
        }
    }
    text_map.reset();
    close_native_window(window);
    return outcome;
}

}  // namespace

std::optional<InstanceLock> defer_to_running_copy(const std::filesystem::path& folder) {
    using Outcome = RunningCopyRequest::Outcome;
    RunningCopyRequest request(folder);
    const auto deadline = std::chrono::steady_clock::now() + answer_wait;
    Outcome outcome = Outcome::Waiting;
    while (outcome == Outcome::Waiting && std::chrono::steady_clock::now() < deadline) {
        outcome = request.step(answer_step);
    }
    if (outcome == Outcome::Waiting) {
        std::fprintf(stderr, "%s\n", already_running_text.data());
        outcome = show_already_running(request);
    }
    if (outcome == Outcome::Free) {
        std::fprintf(stderr, "The copy of Orvane Chatbox that held the settings folder has ended: this one runs.\n");
        return request.take_lock();
    }
    if (outcome == Outcome::Answered) {
        std::fprintf(stderr, "%s Its window was asked to come to the front.\n", already_running_text.data());
    }
    return std::nullopt;
}

}  // namespace orvane

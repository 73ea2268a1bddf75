#pragma once
// The native window: a GLFW window with an OpenGL 3 context and Dear ImGui's backends on it. The
// program's window and the small window of a second start (second_start.h) are both made here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

struct GLFWwindow;

namespace orvane {

struct WindowOptions {
    std::string title;
    int width = 0, height = 0;          // inner size
    int min_width = 0, min_height = 0;  // minimum inner size
    bool resizable = true;
    int icon_side = 0;
    std::vector<std::uint8_t> icon_rgba;  // icon_side x icon_side, straight RGBA, rows top to bottom
};

// A window with the program's title, "Orvane Chatbox", and its logo as the icon, at this inner size.
WindowOptions program_window_options(int width, int height);

// Opens the window (its X11 class named `app_name`), makes its context current and an ImGui context
// for it. The error says why it could not be opened.
Result<GLFWwindow*> open_native_window(const std::string& app_name, const WindowOptions& options);

// Closes what open_native_window opened (the ImGui context and backends, the window, GLFW), so that
// another window can be opened after it.
void close_native_window(GLFWwindow* window);

// Renders the ImGui frame built since ImGui::NewFrame over the window cleared with `clear` (straight
// RGBA floats); the caller swaps the buffers.
void render_frame(GLFWwindow* window, const std::array<float, 4>& clear);

// Brings the window forward as the desktop allows: restored when minimised, shown when hidden, and
// focused (a window manager that prevents focus stealing may only mark it instead).
void bring_to_front(GLFWwindow* window);

}  // namespace orvane

#pragma once
// The native run loop: a GLFW window with an OpenGL 3 context, Dear ImGui on top, one App.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app.h"

namespace orvane {

struct WindowOptions {
    std::string title;
    int width = 0, height = 0;          // inner size
    int min_width = 0, min_height = 0;  // minimum inner size
    int icon_side = 0;
    std::vector<std::uint8_t> icon_rgba;  // icon_side x icon_side, straight RGBA, rows top to bottom
};

// The program's window: "Orvane Chatbox", 1340 x 880, at least 1160 x 720, with the logo icon.
WindowOptions main_window_options();

using AppCreator = std::function<Result<std::unique_ptr<App>>(const CreationContext&)>;

// Opens the window, builds the App with `creator` and runs until the window closes. The error says
// why the window or the App could not be made.
Status run_native(const std::string& app_name, const WindowOptions& options, const AppCreator& creator);

}  // namespace orvane

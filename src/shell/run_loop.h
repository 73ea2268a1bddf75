#pragma once
// The native run loop: a GLFW window with an OpenGL 3 context, Dear ImGui on top, one App.
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/app.h"
#include "shell/native_window.h"

namespace orvane {

// The program's window: "Orvane Chatbox", 1340 x 880, at least 1160 x 720, with the logo icon.
WindowOptions main_window_options();

using AppCreator = std::function<Result<std::unique_ptr<App>>(const CreationContext&)>;

// Opens the window, builds the App with `creator` and runs until the window closes. A front request
// (front_request.h) from a later start brings the window forward. The error says why the window or
// the App could not be made.
Status run_native(const std::string& app_name, const WindowOptions& options, const AppCreator& creator);

}  // namespace orvane

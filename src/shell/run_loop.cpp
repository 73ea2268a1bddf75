#include "shell/run_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "shell/layout.h"
#include "shell/text_map.h"
#include "shell/window_icon.h"

namespace orvane {

namespace {

// At most this many frame updates run after the close request, for the input that came with it
// (ImGui takes about two for each typed letter; one costs well under a millisecond undrawn).
constexpr int max_updates_at_close = 64;

std::string last_glfw_error;

void remember_glfw_error(int code, const char* description) {
    last_glfw_error = "GLFW error " + std::to_string(code) + ": " + (description ? description : "");
}

Error window_error(const char* what) {
    return make_error(std::string(what) + (last_glfw_error.empty() ? "" : " (" + last_glfw_error + ")"));
}

}  // namespace

WindowOptions main_window_options() {
    WindowOptions o;
    o.title = "Orvane Chatbox";
    o.width = 1340;
    o.height = 880;
    o.min_width = window_min_width;
    o.min_height = window_min_height;
    o.icon_side = window_icon_side;
    o.icon_rgba = make_window_icon();
    return o;
}

Status run_native(const std::string& app_name, const WindowOptions& options, const AppCreator& creator) {
    // Mesa writes its shader cache from a thread of its own at the lowest priority. At the end that
    // thread is often the last of ours to go, and the last thread tears down the whole address space:
    // on a busy machine, at that priority, the program lingered for seconds after its window closed.
    // The window's few shaders compile in milliseconds, so the cache is left off unless the user
    // says otherwise. Set before any driver is loaded and before any worker runs.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    glfwSetErrorCallback(remember_glfw_error);
    if (!glfwInit()) return window_error("cannot start GLFW");

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, app_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_name.c_str());
    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return window_error("cannot open the window");
    }
    glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (options.icon_side > 0 &&
        options.icon_rgba.size() == static_cast<std::size_t>(options.icon_side) * options.icon_side * 4) {
        std::vector<unsigned char> pixels(options.icon_rgba.begin(), options.icon_rgba.end());
        GLFWimage icon{options.icon_side, options.icon_side, pixels.data()};
        glfwSetWindowIcon(window, 1, &icon);
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the window persists no state of its own
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    CreationContext context;
    context.window = window;
    auto created = creator(context);
    if (!created) return make_error(created.error());
    std::unique_ptr<App> app = std::move(created.value());

    const std::array<float, 4> clear = App::clear_color();
    const std::unique_ptr<TextMap> text_map = TextMap::from_environment();
    // Closing ends the loop at once, without drawing another frame (on a busy machine with a
    // software renderer a frame takes a good part of a second). Input that came in with the close
    // request (a key typed just before Alt+F4) still runs through the frame update, which saves what
    // it changed, but nothing is drawn; ImGui may spread that input over a few updates.
    auto closing = [&] {
        if (!glfwWindowShouldClose(window)) return false;
        for (int i = 0; i < max_updates_at_close && !GImGui->InputEventsQueue.empty(); ++i) {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            app->update();
            ImGui::EndFrame();
        }
        return true;
    };
    double wait = 0.0;
    for (;;) {
        if (wait > 0.0 && std::isfinite(wait)) {
            glfwWaitEventsTimeout(wait);
        } else if (std::isfinite(wait)) {
            glfwPollEvents();
        } else {
            glfwWaitEvents();
        }
        if (closing()) break;
        // A minimised or hidden window draws nothing: the loop only wakes for events and the slow pace.
        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window, &fb_w, &fb_h);
        if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) || !glfwGetWindowAttrib(window, GLFW_VISIBLE) || fb_w <= 0 ||
            fb_h <= 0) {
            wait = 0.25;
            continue;
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        if (text_map) text_map->begin_frame();
        app->update();
        if (text_map) text_map->end_frame();
        ImGui::Render();
        glViewport(0, 0, fb_w, fb_h);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // The swap waits for the rasteriser, half of a frame's time; a close request that came while
        // this frame was built ends the loop before it. Other input read here waits for the next frame,
        // which then comes at once.
        glfwPollEvents();
        if (closing()) break;
        glfwSwapBuffers(window);
        wait = GImGui->InputEventsQueue.empty() ? app->repaint_after() : 0.0;
    }
    // The workers are detached and keep running: the caller ends the process without tearing down.
    return ok_status();
}

}  // namespace orvane

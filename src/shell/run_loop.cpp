#include "shell/run_loop.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "platform/front_request.h"
#include "shell/layout.h"
#include "shell/text_map.h"

namespace orvane {

namespace {

// At most this many frame updates run after the close request, for the input that came with it
// (ImGui takes about two for each typed letter; one costs well under a millisecond undrawn).
constexpr int max_updates_at_close = 64;

// The starts that asked for the window since the loop last looked, by process id (0: a sender the
// system did not name): added by the front-request thread, which wakes the loop, taken by the loop.
std::mutex front_requests_mutex;
std::vector<pid_t> front_requests;

std::vector<pid_t> take_front_requests() {
    std::lock_guard hold(front_requests_mutex);
    return std::exchange(front_requests, {});
}

// A window brought forward that has no focus this long after is marked as wanting attention
// instead (a window manager that prevents focus stealing leaves it where it was).
constexpr double attention_after = 0.5;

}  // namespace

WindowOptions main_window_options() {
    WindowOptions o = program_window_options(1340, 880);
    o.min_width = window_min_width;
    o.min_height = window_min_height;
    return o;
}

Status run_native(const std::string& app_name, const WindowOptions& options, const AppCreator& creator) {
    auto opened = open_native_window(app_name, options);
    if (!opened) return make_error(opened.error());
    GLFWwindow* window = *opened;
    // Without the thread a later start's request goes unanswered; the window works all the same.
    (void)spawn_front_request_waiter([](pid_t from) {
        {
            std::lock_guard hold(front_requests_mutex);
            front_requests.push_back(from);
        }
        glfwPostEmptyEvent();
    });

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
    // When to see whether the window brought forward took the focus; infinity: no check due.
    double attention_check = INFINITY;
    for (;;) {
        if (wait > 0.0 && std::isfinite(wait)) {
            glfwWaitEventsTimeout(wait);
        } else if (std::isfinite(wait)) {
            glfwPollEvents();
        } else {
            glfwWaitEvents();
        }
        if (closing()) break;
        if (const std::vector<pid_t> asked = take_front_requests(); !asked.empty()) {
            // A close request sent before the start asked ends the loop instead, unanswered: the start
            // then runs once this copy has gone. The question to the display (the focus) is answered
            // only after every event sent to the window before it, which the poll then takes in.
            (void)glfwGetWindowAttrib(window, GLFW_FOCUSED);
            glfwPollEvents();
            if (closing()) break;
            bring_to_front(window);
            for (const pid_t start : asked) (void)answer_front_request(start);
            attention_check = glfwGetTime() + attention_after;
        }
        if (glfwGetTime() >= attention_check) {
            if (!glfwGetWindowAttrib(window, GLFW_FOCUSED)) glfwRequestWindowAttention(window);
            attention_check = INFINITY;
        }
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
        render_frame(window, clear);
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

#include "shell/native_window.h"

#include <cstdlib>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "shell/window_icon.h"

namespace orvane {

namespace {

std::string last_glfw_error;

void remember_glfw_error(int code, const char* description) {
    last_glfw_error = "GLFW error " + std::to_string(code) + ": " + (description ? description : "");
}

Error window_error(const char* what) {
    return make_error(std::string(what) + (last_glfw_error.empty() ? "" : " (" + last_glfw_error + ")"));
}

}  // namespace

WindowOptions program_window_options(int width, int height) {
    WindowOptions o;
    o.title = "Orvane Chatbox";
    o.width = width;
    o.height = height;
    o.icon_side = window_icon_side;
    o.icon_rgba = make_window_icon();
    return o;
}

Result<GLFWwindow*> open_native_window(const std::string& app_name, const WindowOptions& options) {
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
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, app_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_name.c_str());
    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return window_error("cannot open the window");
    }
    if (options.min_width > 0 && options.min_height > 0) {
        glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    }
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
    return window;
}

void close_native_window(GLFWwindow* window) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
}

void render_frame(GLFWwindow* window, const std::array<float, 4>& clear) {
    ImGui::Render();
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void bring_to_front(GLFWwindow* window) {
    if (glfwGetWindowAttrib(window, GLFW_ICONIFIED)) glfwRestoreWindow(window);
    if (!glfwGetWindowAttrib(window, GLFW_VISIBLE)) glfwShowWindow(window);
    glfwFocusWindow(window);
}

}  // namespace orvane

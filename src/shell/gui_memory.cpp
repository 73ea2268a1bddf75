#include "shell/gui_memory.h"

#include <imgui_internal.h>

namespace orvane {

namespace {

const ImGuiID memory_owner = ImHashStr("orvane.gui_memory");

void free_memory(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<GuiMemory*>(hook->UserData);
    hook->UserData = nullptr;
}

void new_frame(ImGuiContext*, ImGuiContextHook* hook) {
    if (auto* memory = static_cast<GuiMemory*>(hook->UserData)) {
        memory->repaint_after = std::numeric_limits<double>::infinity();
    }
}

}  // namespace

GuiMemory& gui_memory() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiContextHook& hook : g.Hooks) {
        if (hook.Owner == memory_owner && hook.Type == ImGuiContextHookType_Shutdown && hook.UserData) {
            return *static_cast<GuiMemory*>(hook.UserData);
        }
    }
    auto* memory = new GuiMemory();
    auto add_hook = [&](ImGuiContextHookType type, ImGuiContextHookCallback callback) {
        ImGuiContextHook hook;
        hook.Type = type;
        hook.Owner = memory_owner;
        hook.Callback = callback;
        hook.UserData = memory;
        ImGui::AddContextHook(&g, &hook);
    };
    add_hook(ImGuiContextHookType_Shutdown, free_memory);
    add_hook(ImGuiContextHookType_NewFramePre, new_frame);
    return *memory;
}

void probe_text(std::string_view text, ImVec2 pos, float size, ImU32 colour, ImFont* font) {
    GuiMemory& memory = gui_memory();
    if (memory.text_probe) memory.text_probe->push_back(DrawnText{std::string(text), pos, size, colour, font});
}

}  // namespace orvane

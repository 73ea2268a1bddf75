#include "shell/gui_memory.h"

#include <imgui_internal.h>

namespace orvane {

namespace {

const ImGuiID memory_owner = ImHashStr("orvane.gui_memory");

void forget_texture(ImGuiContext& g, ImTextureData* texture) {
    g.UserTextures.find_erase(texture);
    IM_DELETE(texture);
}

void free_memory(ImGuiContext* ctx, ImGuiContextHook* hook) {
    auto* memory = static_cast<GuiMemory*>(hook->UserData);
    // The renderer (shut down before the context) has freed what it held by now.
    for (ImTextureData* texture : memory->retired_textures) forget_texture(*ctx, texture);
    delete memory;
    hook->UserData = nullptr;
}

// Drawn forms no frame asked for lately are let go once there are many; the ones in use stay, so a
// page of right-to-left text costs its shaping once, not every frame.
void prune_shown_texts(GuiMemory& memory, int frame) {
    constexpr std::size_t kept = 512;
    if (memory.shown_texts.size() <= kept) return;
    std::erase_if(memory.shown_texts, [frame](const auto& entry) { return entry.second.last_frame < frame - 1; });
}

void new_frame(ImGuiContext* ctx, ImGuiContextHook* hook) {
    if (auto* memory = static_cast<GuiMemory*>(hook->UserData)) {
        memory->repaint_after = std::numeric_limits<double>::infinity();
        memory->transitions = 0;
        prune_shown_texts(*memory, ctx->FrameCount);
        std::erase_if(memory->retired_textures, [ctx](ImTextureData* texture) {
            if (texture->Status != ImTextureStatus_Destroyed) return false;
            forget_texture(*ctx, texture);
            return true;
        });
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

void retire_user_texture(ImTextureData* texture) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx) {  // the context and its renderer are gone already
        IM_DELETE(texture);
        return;
    }
    if (texture->TexID == ImTextureID_Invalid) {  // never created by the renderer, or freed already
        forget_texture(*ctx, texture);
        return;
    }
    texture->SetStatus(ImTextureStatus_WantDestroy);
    texture->UnusedFrames = 1;  // renderers wait for a frame without use; nothing draws it any more
    gui_memory().retired_textures.push_back(texture);
}

void probe_text(std::string_view text, ImVec2 pos, float size, ImU32 colour, ImFont* font,
                std::string_view shown) {
    GuiMemory& memory = gui_memory();
    if (memory.text_probe) {
        memory.text_probe->push_back(DrawnText{std::string(text), pos, size, colour, font, std::string(shown)});
    }
}

}  // namespace orvane

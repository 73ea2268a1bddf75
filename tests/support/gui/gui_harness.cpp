/*
 * Runs ImGui frame by frame and keeps what each frame drew. The input methods only queue events or
 * set state; the next frame applies them, steps the GUI clock, runs the body, renders and answers
 * the texture requests. While the body runs, painted texts are collected in texts_ through a probe
 * pointer, and the query methods then read that list or the draw data of the last rendered frame.
 */
#include "support/gui/gui_harness.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "shell/fonts.h"

namespace orvane::test {

::testing::AssertionResult rect_near(const ImRect& got, const ImRect& want, float tolerance) {
    // The worst of the four sides decides: if only the bottom edge is wrong, 10.5 instead of 10,
    // off is 0.5 and a tolerance of 0.01 fails.
    const float off = std::max({std::abs(got.Min.x - want.Min.x), std::abs(got.Min.y - want.Min.y),
                                std::abs(got.Max.x - want.Max.x), std::abs(got.Max.y - want.Max.y)});
    if (off <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.Min.x << ", " << got.Min.y << ")-(" << got.Max.x << ", "
                                         << got.Max.y << ") is " << off << " off (" << want.Min.x << ", "
                                         << want.Min.y << ")-(" << want.Max.x << ", " << want.Max.y
                                         << "), more than " << tolerance;
}

GuiHarness::GuiHarness(ImVec2 display, bool fonts) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui neither loads nor saves window state, so no layout carries over
    // from one run to the next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    // Every queued event applies in the next frame, so tests know which frame sees a press.
    io.ConfigInputTrickleEventQueue = false;
    // With RendererHasTextures ImGui asks for font textures through a request list, which
    // finish_frame has to answer after each render.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
    if (fonts) install_font_definitions(build_font_definitions(system_font_sources()));
    // The probe points into this object, so the destructor clears it before texts_ goes away.
    gui_memory().text_probe = &texts_;
}

GuiHarness::~GuiHarness() {
    gui_memory().text_probe = nullptr;
    ImGui::DestroyContext(context_);
}

void GuiHarness::bare_frame(const std::function<void()>& body, double dt) {
    ImGui::SetCurrentContext(context_);
    // ImGui asserts that the step is above zero on every frame after the first.
    ImGui::GetIO().DeltaTime = static_cast<float>(dt);
    // Pointers got from find_text or drawn in an earlier frame are invalid from here on.
    texts_.clear();
    ImGui::NewFrame();
    body();
    finish_frame();
}

void GuiHarness::frame(const std::function<void()>& body, double dt) {
    bare_frame(
        [&] {
            // Position and size are set anew each frame, so the window follows a resize.
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("##harness", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            body();
            ImGui::End();
        },
        dt);
}

void GuiHarness::finish_frame() {
    ImGui::Render();
    // The null renderer: every texture request is honoured at once.
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
        if (tex->Status == ImTextureStatus_WantCreate) {
            // ImTextureID_Invalid is 0, so the 1 added keeps a texture whose UniqueID is 0 from
            // looking invalid.
            tex->SetTexID(static_cast<ImTextureID>(tex->UniqueID + 1));
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantUpdates) {
            // There is no copy of the pixels to refresh, so acknowledging the update is enough.
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantDestroy && tex->UnusedFrames > 0) {
            // Reached only once the texture has gone unused for a frame, so draw data just
            // rendered can't still refer to it.
            tex->SetTexID(ImTextureID_Invalid);
            tex->SetStatus(ImTextureStatus_Destroyed);
        }
    }
}

void GuiHarness::move_mouse(ImVec2 pos) { ImGui::GetIO().AddMousePosEvent(pos.x, pos.y); }

void GuiHarness::press(ImVec2 pos) {
    // The position is queued before the button, so the press lands at pos.
    move_mouse(pos);
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
}

void GuiHarness::release() { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false); }

void GuiHarness::key(ImGuiKey k, bool down) { ImGui::GetIO().AddKeyEvent(k, down); }

void GuiHarness::wheel(ImVec2 pos, ImVec2 delta) {
    move_mouse(pos);
    ImGui::GetIO().AddMouseWheelEvent(delta.x, delta.y);
}

void GuiHarness::resize(ImVec2 display) { ImGui::GetIO().DisplaySize = display; }

void GuiHarness::type(const std::string& utf8) { ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str()); }

void GuiHarness::click(ImVec2 pos, const std::function<void()>& body) {
    move_mouse(pos);  // ImGui takes a press only on an item hovered in the frame before
    frame(body);
    press(pos);
    frame(body);
    release();
    frame(body);
}

const DrawnText* GuiHarness::find_text(const std::string& text, float size) const {
    for (const DrawnText& t : texts_) {
        if (t.text == text && (size == 0 || t.size == size)) return &t;
    }
    return nullptr;
}

const DrawnText& GuiHarness::drawn(const std::string& text, float size) const {
    if (const DrawnText* found = find_text(text, size)) return *found;
    std::string seen;
    for (const DrawnText& t : texts_) seen += "\n  \"" + t.text + "\" at " + std::to_string(t.size);
    ADD_FAILURE() << "no text \"" << text << "\"" << (size == 0 ? "" : " at " + std::to_string(size))
                  << " in the last frame, which drew:" << (seen.empty() ? " nothing" : seen);
    // Static because a reference to it is returned. Its null font and zero size are what box_of
    // replaces with the current ones.
    static const DrawnText nowhere{"", ImVec2(-1e6f, -1e6f), 0, 0, nullptr, ""};
    return nowhere;
}

ImRect GuiHarness::box_of(const DrawnText& text) {
    ImFont* font = text.font ? text.font : ImGui::GetFont();
    const float size = text.size > 0 ? text.size : ImGui::GetFontSize();
    const std::string& drawn = text.shown.empty() ? text.text : text.shown;  // measured as drawn
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, drawn.data(), drawn.data() + drawn.size());
    return ImRect(text.pos, text.pos + extent);
}

ImRect GuiHarness::bounds_of_colour(ImU32 colour) const {
    // Starts inside out, so the first matching vertex sets both corners. With no match it comes
    // back that way, Min above Max.
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    ImDrawData* data = draw_data();
    if (!data) return r;
    for (ImDrawList* list : data->CmdLists) {
        for (const ImDrawVert& v : list->VtxBuffer) {
            // The whole colour must match, alpha included, so the transparent fringe is left out:
            // an anti-aliased fill from 10 to 20 reports 10.5 to 19.5.
            if (v.col == colour) r.Add(v.pos);
        }
    }
    return r;
}

int GuiHarness::count_vertices(ImU32 colour) const {
    int n = 0;
    ImDrawData* data = draw_data();
    if (!data) return 0;
    for (ImDrawList* list : data->CmdLists) {
        // Adds 1 for each match; this counts vertices, not shapes.
        for (const ImDrawVert& v : list->VtxBuffer) n += v.col == colour;
    }
    return n;
}

}  // namespace orvane::test

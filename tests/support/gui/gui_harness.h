#pragma once
// Dear ImGui without a GPU: a context whose font atlas is built on the CPU and whose textures are
// "uploaded" by marking them done. Tests drive the GUI clock and the input frame by frame and look at
// what was drawn: the texts the kit painted and the vertices in the draw lists.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "shell/gui_memory.h"

namespace orvane::test {

// ImGui draws an anti-aliased fill as its shape moved inwards by half the fringe in the fill's colour,
// and outwards by as much in transparent (the fringe is one point wide): the vertices of the full
// colour lie this far inside the shape's straight edges.
inline constexpr float fill_inset = 0.5f;
// For positions made by anti-aliased edges: their normals come from a reciprocal square root, whose
// last bits may differ from one build or processor to another and move them by ten-thousandths of a
// point, where a wrong edge is off by half a point or more.
inline constexpr float edge_tolerance = 0.01f;

// Whether each side of `got` lies within `tolerance` of the same side of `want`.
::testing::AssertionResult rect_near(const ImRect& got, const ImRect& want, float tolerance);

class GuiHarness {
public:
    // fonts: install the window's font families (system faces and the built-in icons).
    explicit GuiHarness(ImVec2 display = ImVec2(1340, 880), bool fonts = true);
    ~GuiHarness();
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    // One frame lasting `dt` seconds before it: NewFrame, a full-size window running `body`, Render.
    void frame(const std::function<void()>& body, double dt = 1.0 / 60.0);
    // The same without the window around `body`.
    void bare_frame(const std::function<void()>& body, double dt = 1.0 / 60.0);
    double now() const { return ImGui::GetTime(); }

    // Input, applied at the next frame.
    void move_mouse(ImVec2 pos);
    void press(ImVec2 pos);    // moves there and presses the primary button
    void release();
    void key(ImGuiKey key, bool down);
    // Moves to pos and turns the wheel: positive y scrolls up, negative x to the right.
    void wheel(ImVec2 pos, ImVec2 delta);
    // The size of the display from the next frame on.
    void resize(ImVec2 display);
    void type(const std::string& utf8);
    // Hovers pos for a frame, presses there in the next and releases in the one after, each running
    // body. (ImGui takes a press only on an item that was hovered in the frame before.)
    void click(ImVec2 pos, const std::function<void()>& body);

    // Texts the kit painted during the last frame.
    const std::vector<DrawnText>& texts() const { return texts_; }
    // The first text drawn with exactly these words (and this size, unless 0); null when there is none.
    const DrawnText* find_text(const std::string& text, float size = 0) const;
    // The same for a text the test needs: when there is none, the test fails with a list of what was
    // drawn, and goes on with a stand-in far off the screen instead of crashing.
    const DrawnText& drawn(const std::string& text, float size = 0) const;
    // The rectangle a drawn text covers.
    static ImRect box_of(const DrawnText& text);
    // The draw data of the last frame, and the bounding box of its vertices in this colour.
    ImDrawData* draw_data() const { return ImGui::GetDrawData(); }
    ImRect bounds_of_colour(ImU32 colour) const;
    int count_vertices(ImU32 colour) const;

private:
    void finish_frame();
    ImGuiContext* context_ = nullptr;
    std::vector<DrawnText> texts_;
};

}  // namespace orvane::test

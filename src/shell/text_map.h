#pragma once
// The texts on screen, for driving the real window from outside: with ORVANE_TEXT_MAP naming a file,
// every frame whose texts changed writes them there, one a line as "left top width height<TAB>text"
// in window pixels, so a test can find a control by its words. A text drawn in another form than it
// is held (right-to-left words in visual order, Arabic letters joined) has that form after a second
// tab. Every frame also writes its number, counted from 1, and the number of its transitions still
// under way (shell/motion.h) to the file's name with ".frame" added, as "N T", so that a test can wait
// for the frames that follow its input, or for the page to stand still. Without the variable it does
// nothing.
#include <memory>
#include <string>
#include <vector>

#include "shell/gui_memory.h"

namespace orvane {

class TextMap {
public:
    // Null unless ORVANE_TEXT_MAP is set to a path.
    static std::unique_ptr<TextMap> from_environment();
    explicit TextMap(std::string path) : path_(std::move(path)) {}

    void begin_frame();  // call after ImGui::NewFrame: starts recording what the kit paints
    void end_frame();    // call before ImGui::Render: writes the file when the texts changed

private:
    std::string path_;
    std::vector<DrawnText> texts_;
    std::string written_;
    unsigned long frames_ = 0;
};

// The lines of the map for these texts (each measured with its own font and size).
std::string text_map_lines(const std::vector<DrawnText>& texts);

}  // namespace orvane

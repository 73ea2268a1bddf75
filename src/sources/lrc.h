#pragma once
// Time-synced lyrics in LRC text: "[mm:ss.xx]text" lines, several time tags allowed per line.
#include <string_view>
#include <vector>

#include "sources/lyrics_state.h"

namespace orvane {

// One line per time tag, sorted by time (equal times keep their order in the text). Lines without a
// time tag (metadata such as "[ar:...]", plain text) give nothing.
std::vector<LyricLine> parse_lrc(std::string_view text);

}  // namespace orvane

#pragma once
// Text styles that survive VRChat's plain-text chatbox: look-alike Unicode characters, one for one.
#include <string>
#include <string_view>

#include "base/config.h"

namespace orvane {

std::string apply_text_fx(std::string_view text, TextFx fx);
std::string to_small_caps(std::string_view text);
std::string to_fullwidth(std::string_view text);
std::string to_math_bold(std::string_view text);

}  // namespace orvane

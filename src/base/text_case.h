#pragma once
// Full Unicode case mappings of UTF-8 text (one character may map to several, as "ß" to "SS").
// Invalid bytes are read as U+FFFD first.
#include <string>
#include <string_view>

namespace orvane {

std::string lower_case(std::string_view text);
std::string upper_case(std::string_view text);

}  // namespace orvane

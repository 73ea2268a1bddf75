#pragma once
// What the window shows for each chatbox module: its icon, its description and its on/off switch in
// the settings. Looked up by the module's value.
#include <string_view>

#include "base/config.h"

namespace orvane {

char32_t module_icon(Module module);
std::string_view module_description(Module module);
// The settings flag that turns the module on.
bool& module_switch(Config& config, Module module);

}  // namespace orvane

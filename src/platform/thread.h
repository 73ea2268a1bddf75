#pragma once
// Detached, named worker threads. A worker body never lets an exception escape.
#include <functional>
#include <string>

#include "base/result.h"

namespace orvane {

// Starts `body` on a new detached thread named `name` (at most 15 bytes, as the OS keeps). The error
// says why the thread could not be created.
Status spawn_named_thread(const std::string& name, std::function<void()> body);

}  // namespace orvane

#pragma once
// The threads of the test program, as the system lists them.
#include <string>

namespace orvane::test {

// Whether a thread of this process carries `name` (as pthread_setname_np gave it).
bool thread_named(const std::string& name);

}  // namespace orvane::test

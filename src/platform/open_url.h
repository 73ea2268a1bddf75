#pragma once
// Opening a web page in the desktop's default browser through xdg-open.
#include <sys/types.h>

#include <string_view>

#include "base/result.h"

namespace orvane {

// Whether `address` may be handed to the browser: "http://" or "https://" (scheme in any case)
// followed by something, with no zero byte. Anything else (file:, javascript:, a bare path, an
// option-like text) could make xdg-open do something other than show a web page.
bool openable_url(std::string_view address);

// Starts xdg-open with the address as its one argument (an argument vector, never a shell); none of
// our descriptors reach the child. A detached thread reaps it. Gives the child's process id.
Result<pid_t> start_url_opener(std::string_view address);

// start_url_opener without an answer: a page that cannot be opened is not reported.
void open_url(std::string_view address);

}  // namespace orvane

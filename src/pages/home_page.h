#pragma once
// The Home page: the OSC banner while nothing listens, what is playing, the session figures and
// what the chatbox holds now.
#include <cstdint>
#include <string>

#include "base/clock.h"
#include "base/shared.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

// The Home page's session figures.
struct SessionFigures {
    std::string session;     // "12m", "1h 0m"
    std::uint64_t sent = 0;  // sends that reached VRChat, counting up smoothly
    std::string last_send;   // "nothing yet", "paused", "last 3s ago"
};

// The session figures at `now`. The sent figure is eased over 0.6 s under a fixed key.
SessionFigures session_figures(const Shared& shared, Instant now);

void home_page(const PageView& view, Config& config, PageActions& actions, CardColumn& cards);

}  // namespace orvane

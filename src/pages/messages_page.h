#pragma once
// The Messages page: the rotating status messages and the text style.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

// A message's length as the chatbox counts it: UTF-16 units of the message in the text style;
// above 60 it is shown as a warning.
struct MessageLength {
    std::size_t units = 0;
    bool long_warning = false;
};
MessageLength message_length(std::string_view message, TextFx fx);

// "updates (about 6s)": the rotation in seconds at the sender's interval (never below 1.5 s).
std::string rotation_estimate(std::uint32_t rotate_every, float interval_secs);

// The style card's sample: the first message that is not blank, as written, else "Hey there!".
std::string style_sample(const std::vector<std::string>& messages);

// Keeps one row id per message: new ids for rows beyond the known ones, the surplus dropped.
void sync_row_ids(MessagesBuffers& buffers, std::size_t count);

void messages_page(const PageView& view, Config& config, MessagesBuffers& buffers, PageActions& actions,
                   CardColumn& cards);

}  // namespace orvane

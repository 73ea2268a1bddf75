#pragma once
// The Home page's "Now playing" card: the cover with its glow, what plays, the current lyric line,
// the media buttons and the time row; an invitation to start a song while nothing plays.
#include "shell/page_frame.h"

namespace orvane {

// Allocates the 246-point tall card across the available width and paints it. `show_lyrics` is the
// "Send lyrics to chatbox" switch; a media button's click goes into `actions`.
void now_playing_card(const PageView& view, bool show_lyrics, PageActions& actions);

}  // namespace orvane

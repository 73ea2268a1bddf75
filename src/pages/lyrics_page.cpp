#include "pages/lyrics_page.h"

#include "pages/pending_cards.h"
#include "shell/icons.h"

namespace orvane {

void lyrics_page(const PageView& view, Config&, PageActions&, CardColumn& cards) {
    const Theme& theme = view.ctx.theme;
    cards.framed_card(0, [&] {
        std::string line = "Play a song to see its lyrics";
        if (view.playback.lyric) {
            line = view.playback.lyric->current;
        } else if (view.playback.media) {
            line = view.playback.media->title;
        }
        pending_card(theme, icon::microphone_stage, "Lyrics", line);
    });
    cards.framed_card(1, [&] { pending_card(theme, icon::sliders_horizontal, "Lyrics settings"); });
}

}  // namespace orvane

# Lyrics: the card's buttons and progress bar, then the Lyrics settings card: sending lyrics, the
# next line, the timing slider with its Reset, and Search again (checklist rows 8 to 14).
source "$here/shared/playback_checks.sh"

# click_switch TITLE: a click on the switch of a toggle row. The switch sits at the right end of the
# card's row, 623 points right of the title's left edge and 13 below its top (measured on a
# screenshot of the 1340-point wide window).
click_switch() {
  local left top _
  wait_text "$1"
  read -r left top _ <<<"$(text_box "$1")"
  click $((left + 623)) $((top + 13))
}

# slider_point FRACTION: "x y" of a point on the timing slider, FRACTION of the way along its track.
# The track starts at the left edge of the "Timing" label, is 240 points wide and its middle lies 36
# points below the label's top (measured on a screenshot).
slider_point() {
  local left top _
  read -r left top _ <<<"$(text_box "Timing")"
  awk -v l="$left" -v t="$top" -v f="$1" 'BEGIN { printf "%d %d\n", l + 240 * f, t + 36 }'
}

# expect_offset_change FROM: waits until the saved lyrics_offset_ms differs from FROM, checks that
# it is a step of 50 within ±3000 and that it is written beside the slider; prints it.
expect_offset_change() {
  local value=$1
  for _ in $(seq 100); do
    value=$(setting .lyrics_offset_ms)
    [ "$value" != "$1" ] && break
    sleep 0.1
  done
  [ "$value" != "$1" ] || fail "the timing slider left lyrics_offset_ms at $1"
  if [ $((value % 50)) -ne 0 ] || [ "$value" -lt -3000 ] || [ "$value" -gt 3000 ]; then
    fail "the timing slider saved lyrics_offset_ms = $value, not a step of 50 within ±3000"
  fi
  wait_text "$value ms"
  echo "$value"
}

# expect_lyric_in_chatbox MODE [SECONDS]: waits for a chatbox text sent after the last mark_dump
# whose lyric lines fit MODE: "none" (no line starting with "♪"), "line" (a "♪" line followed by the
# clock line or nothing) or "next" (a "♪" line followed by the next lyric). oscdump prints a text over
# as many lines as it holds, the first after the address and type tags, the last ending with the
# quote and the flags. With the default modules the Time line is the only module line that may
# follow the lyrics, and the only one that starts with digits and a colon.
expect_lyric_in_chatbox() {
  local mode=$1 seconds=${2:-15}
  for _ in $(seq $((seconds * 10))); do
    tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | awk -v mode="$mode" '
      function fits(  i, k) {
        k = 0
        for (i = 1; i <= n; i++) if (lines[i] ~ /^♪ /) k = i
        if (mode == "none") return k == 0
        if (k == 0) return 0
        if (mode == "line") return k == n || lines[k + 1] ~ /^[0-9]+:[0-9][0-9]/
        return k < n && lines[k + 1] !~ /^[0-9]+:[0-9][0-9]/
      }
      / \/chatbox\/input sTF "/ { sub(/^[^"]*"/, ""); n = 0; open = 1 }
      open {
        line = $0
        last = sub(/" #[TF] #[TF]$/, "", line)
        lines[++n] = line
        if (last) { open = 0; if (fits()) found = 1 }
      }
      END { exit !found }' && return 0
    sleep 0.1
  done
  fail "VRChat got no chatbox text with the lyric lines \"$mode\""
}

go_page 2 "Lyrics settings"
wait_text "Synced" 30
step lyrics

# Rows 8-9: the card's buttons as on Home; a click on its bar does not seek.
media_buttons_walk lyrics
click_bar lyrics -100

# The settings card reaches below the window: scroll until "Search again" shows whole.
search_again="$(printf '\uE036')  Search again"
scroll_into_view "$search_again"
wait_still "$search_again"  # the scroll comes to rest
step lyrics-settings

# Row 10: "Send lyrics to chatbox" off: saved, no lyric line reaches VRChat, and the detail rows are
# greyed out and ignore clicks.
click_switch "Send lyrics to chatbox"
expect_setting .show_lyrics false
mark_dump
expect_lyric_in_chatbox none
step lyrics-off
click_switch "Also show the next line"
# shellcheck disable=SC2046
click $(slider_point 0.8)
wait_frames 10  # the settings are saved at the end of the frame that changed them
[ "$(setting .lyrics_next)" = false ] || fail "\"Also show the next line\" took a click while lyrics are off"
[ "$(setting .lyrics_offset_ms)" = 0 ] || fail "the timing slider took a click while lyrics are off"
wait_text "0 ms"
# Back on: the lyric line returns.
click_switch "Send lyrics to chatbox"
expect_setting .show_lyrics true
mark_dump
expect_lyric_in_chatbox line
step lyrics-on

# Row 11: "Also show the next line" adds the next lyric below the current one, and takes it away.
# A line every 8 s, and a long line's next one does not fit in 144 characters: up to 24 s to wait.
click_switch "Also show the next line"
expect_setting .lyrics_next true
mark_dump
expect_lyric_in_chatbox next 40
step lyrics-next-line
click_switch "Also show the next line"
expect_setting .lyrics_next false
mark_dump
expect_lyric_in_chatbox line

# Row 12: a click on the timing slider, then a drag of its handle, each saving a step of 50 ms;
# "Reset" shows while the offset is not 0.
# shellcheck disable=SC2046
click $(slider_point 0.8)
offset=$(expect_offset_change 0)
[ "$offset" -gt 0 ] || fail "a click right of the middle of the timing slider gave $offset ms"
wait_text "Reset"
step lyrics-offset-click
# The handle pressed, moved 60 px left in steps of 10 and let go, each event seen by a frame before
# the next.
read -r x y <<<"$(slider_point 0.8)"
drag_along "$x" "$y" 0 -10 -20 -30 -40 -50 -60
dragged=$(expect_offset_change "$offset")
[ "$dragged" -lt "$offset" ] || fail "a drag to the left moved the lyrics offset from $offset to $dragged ms"
expect_setting .lyrics_offset_ms "$dragged"
wait_text "Reset"
step lyrics-offset-drag

# Row 13: "Reset" puts the offset back to 0 and goes away.
click_text "Reset"
expect_setting .lyrics_offset_ms 0
wait_text "0 ms"
wait_no_text "Reset"
step lyrics-offset-reset

# Row 14: "Search again" asks the lyrics service anew. The stand-in is held stopped meanwhile, so
# that the search lasts long enough to be seen: "Searching" on the badge, "Finding lyrics…" on the
# card, and no lyric line for VRChat; once it answers, the lyrics are back.
standin_pid=""
for pid in "${pids[@]}"; do
  if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(realpath "$LYRICS_STANDIN")" ]; then standin_pid=$pid; fi
done
[ -n "$standin_pid" ] || fail "the lyrics stand-in is not running"
# A stopped stand-in would never take the walk's own end: it is let go on any way out.
trap 'kill -CONT "$standin_pid" 2>/dev/null; cleanup' EXIT
kill -STOP "$standin_pid"
click_text "$search_again"
wait_text "Searching"
wait_text "Finding lyrics…"
mark_dump
# The search gives up after 10 s: pictured before VRChat's next text is awaited.
step lyrics-searching
expect_lyric_in_chatbox none
kill -CONT "$standin_pid"
trap cleanup EXIT
wait_text "Synced" 30
mark_dump
expect_lyric_in_chatbox line
step lyrics-found

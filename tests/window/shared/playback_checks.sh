# Checks that the home and lyrics sections share (sourced by them, not a section of its own): the
# media buttons against mpv, and the progress bar that must not seek.

glyph_prev=$(printf '\uE5A4')
glyph_pause=$(printf '\uE39E')
glyph_play=$(printf '\uE3D0')
glyph_next=$(printf '\uE5A6')

# track_after TITLE: the title of the track that mpv plays after TITLE (the walk's playlist order).
track_after() {
  local i
  for i in "${!tracks[@]}"; do
    if [ "${tracks[$i]%%|*}" = "$1" ] && [ $((i + 1)) -lt ${#tracks[@]} ]; then
      echo "${tracks[$((i + 1))]%%|*}"
      return 0
    fi
  done
  fail "no track follows \"$1\" in the playlist"
}

# media_buttons_walk PAGE [STATE_CHECK]: next, previous, then play-pause twice on the card's buttons,
# each checked with playerctl and on screen (the title, the middle button's glyph); STATE_CHECK, when
# given, is run with the state word the card should show ("PAUSED", "NOW PLAYING"). Ends with the
# track that played at the start playing again.
media_buttons_walk() {
  local page=$1 state_check=${2:-} first second
  first=$(player metadata title)
  second=$(track_after "$first")
  wait_text "$first"
  click_text "$glyph_next"
  expect_player "$second" metadata title
  wait_text "$second"
  step "$page-next"
  click_text "$glyph_prev"
  expect_player "$first" metadata title
  wait_text "$first"
  step "$page-previous"
  click_text "$glyph_pause"
  expect_player Paused status
  wait_text "$glyph_play"
  if [ -n "$state_check" ]; then "$state_check" PAUSED; fi
  step "$page-paused"
  click_text "$glyph_play"
  expect_player Playing status
  wait_text "$glyph_pause"
  if [ -n "$state_check" ]; then "$state_check" "NOW PLAYING"; fi
  step "$page-playing"
}

# click_bar PAGE DX: a click on the progress bar DX points left of the middle of the total time (every
# track is 3:20 long; the bar ends 12 points before that text, on its centre line), far ahead of the
# position: mpv's position may only move on by the time the click took, since the bar does not seek.
# The time is taken before and after the whole click, so a slow machine only widens the window.
click_bar() {
  local page=$1 dx=$2 before after took
  before=$(player position)
  took=$SECONDS
  click_text "3:20" 1 "$dx" 0
  after=$(player position)
  took=$((SECONDS - took + 1))
  awk -v b="$before" -v a="$after" -v t="$took" 'BEGIN { exit !(a >= b - 0.5 && a <= b + t + 1) }' ||
    fail "a click on the $page progress bar moved the player from ${before}s to ${after}s"
  step "$page-bar-clicked"
}

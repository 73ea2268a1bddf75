# Home: the Now playing card's buttons against mpv, its progress bar, the stat tiles and the "In your
# chatbox" card (checklist rows 1 to 7).
source "$here/shared/playback_checks.sh"

# wait_spaced WORD: waits until WORD is on screen as a letter-spaced heading ("NOW PLAYING"): the kit
# draws such words one letter at a time, so the text map holds one letter a line; the capitals and
# blanks that share a top are put together in drawing order (left to right).
wait_spaced() {
  local word=$1
  for _ in $(seq 100); do
    awk -F'\t' -v w="$word" '$2 ~ /^[A-Z ]$/ { split($1, box, " "); row[box[2]] = row[box[2]] $2 }
      END { for (top in row) if (row[top] == w) found = 1; exit !found }' "$work/textmap.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "never on screen as a spaced heading: \"$word\""
}

go_page 1 "In your chatbox"
wait_spaced "NOW PLAYING"
step home

# Rows 1-3: next, previous and play-pause, with the card's "NOW PLAYING" / "PAUSED".
media_buttons_walk home wait_spaced

# Row 4: a click on the bar does not seek (how the bar looks under the pointer is the harness's to
# check: BarThickensAndShowsItsKnobWhileHovered).
click_bar home -80

# home_top_of WORDS: the top of the text on screen now.
home_top_of() { text_box "$1" | cut -d' ' -f2; }
# home_row_icon WORDS: the left edge of the icon drawn on the row of WORDS, left of it.
home_row_icon() {
  awk -F'\t' -v b="$(text_box "$1")" 'BEGIN { split(b, s, " ") }
    { split($1, a, " ") } a[1] < s[1] && a[2] - s[2] <= 4 && s[2] - a[2] <= 4 && a[1] > s[1] - 60 { print a[1]; exit }' \
    "$work/textmap.txt"
}
# home_expect_moved WHAT COMMAND WORDS TO: waits until COMMAND WORDS prints TO, else fails with what
# it printed last.
home_expect_moved() {
  local what=$1 now=""
  for _ in $(seq 100); do now=$("$2" "$3"); [ "$now" = "$4" ] && return 0; sleep 0.1; done
  fail "$what: at $now, not at $4"
}

# Row 5: a stat tile lifts 3 points under the pointer, its label with it.
wait_still "Session"
rest=$(home_top_of "Session")
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(text_centre "Session")
home_expect_moved "the Session tile under the pointer" home_top_of "Session" $((rest - 3))
step home-tile-hover

# Row 7: a row of "In your chatbox" lights up under the pointer, its icon moved 2 points right. The
# rows of Status messages, Now playing and Song progress share their hover state with the Session,
# CPU and RAM tiles (they light up with the tile, not under the pointer), so the Live lyrics row is
# used.
wait_still "Live lyrics"
rest=$(home_row_icon "Live lyrics")
[ -n "$rest" ] || fail "no icon on the Live lyrics row"
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(text_centre "Live lyrics")
home_expect_moved "the Live lyrics row's icon under the pointer" home_row_icon "Live lyrics" $((rest + 2))
step home-row-hover

# Row 6: "Edit" (a pencil, two blanks and the word) opens the Modules page.
click_text "$(printf '\uE3B4')  Edit"
wait_text "Switch modules on, and drag them into the order you want."
step home-edit

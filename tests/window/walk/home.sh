# Home: the Now playing card's buttons against mpv, its progress bar, the stat tiles and the "In your
# chatbox" card (checklist rows 1 to 7).
source "$here/walk/playback_checks.sh"

# wait_spaced WORD: waits until WORD is on screen as a letter-spaced heading ("NOW PLAYING"): the kit
# draws such words one letter at a time, so the text map holds one letter a line; the capitals and
# blanks that share a top are put together in drawing order (left to right).
wait_spaced() {
  local word=$1
  for _ in $(seq 50); do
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

# Row 4: the bar thickens under the pointer and shows its knob; a click does not seek.
hover_and_click_bar home -80

# Row 5: a stat tile lifts under the pointer.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(text_centre "Session")
sleep 0.4  # the lift takes 0.2 s
step home-tile-hover

# Row 7: a row of "In your chatbox" lights up under the pointer, its icon moved right. The rows of
# Status messages, Now playing and Song progress share their hover state with the Session, CPU and
# RAM tiles (they light up with the tile, not under the pointer), so the Live lyrics row is used.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(text_centre "Live lyrics")
sleep 0.4  # the highlight takes 0.15 s
step home-row-hover

# Row 6: "Edit" (a pencil, two blanks and the word) opens the Modules page.
click_text "$(printf '\uE3B4')  Edit"
wait_text "Switch modules on, and drag them into the order you want."
step home-edit

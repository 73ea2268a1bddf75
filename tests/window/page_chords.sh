#!/usr/bin/env bash
# Quick Ctrl+digit chords in the real window: 40 of them, each as `xdotool key` sends it (every key
# down and up again within a few milliseconds, often inside one frame), to random other pages. Each
# must bring its page's subtitle on screen; the misses are counted and must be none.
#   page_chords.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

start_display
start_vrchat_stand_in
start_program "$program" "{\"ip\": \"127.0.0.1\", \"port\": $VRCHAT_PORT}"
# The keyboard goes to the window as a user's would: focused, with the server's own key events.
xdotool windowfocus --sync "$window"

# The pages in the order of their chords (Ctrl+1 to Ctrl+7).
pages=(home lyrics modules messages avatars avatar settings)
# arrived N: true once page N's subtitle is on screen (within 15 s: a chord that the window dropped
# never arrives, a slow frame only arrives late).
arrived() {
  for _ in $(seq 150); do
    [ -n "$(text_box "${page_subtitles[${pages[$1]}]}")" ] && return 0
    sleep 0.1
  done
  return 1
}

current=0
misses=0
for _ in $(seq 40); do
  next=$(( (current + 1 + RANDOM % 6) % 7 ))
  xdotool key "ctrl+$((next + 1))"
  if arrived "$next"; then
    current=$next
  else
    misses=$((misses + 1))
    echo "missed: Ctrl+$((next + 1)) from page $((current + 1))"
  fi
done
echo "page chords: $misses of 40 missed"
[ "$misses" -eq 0 ] || fail "$misses of 40 quick chords did not switch the page"

#!/usr/bin/env bash
# The real window made smaller than its minimum, as tiling window managers do: at 900 x 560 the
# header's status chip stays clear of the page title, and the wheel brings the preview column's foot
# into view (sideways, then down). Screenshots go to the output folder.
#   narrow_window.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

start_display
start_vrchat_stand_in
start_program "$program" "{\"ip\": \"127.0.0.1\", \"port\": $VRCHAT_PORT}" settings
xdotool windowmove "$window" 0 0
resize_window 900 560 "Ready · not sending"

# box_of WORDS [N]: "left top right bottom" of the text on screen.
box_of() {
  wait_text "$1" 10 "${2:-1}"
  text_box "$1" "${2:-1}" | awk '{ print $1, $2, $1 + $3, $2 + $4 }'
}
# inside WORDS: whether the text lies inside the 900 x 560 window.
inside() {
  local l t r b
  read -r l t r b < <(box_of "$1")
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le 900 ] && [ "$b" -le 560 ]
}
# chip_clear: whether the status chip's pill (it starts 31 px left of its text) ends before the page
# title (the second "Settings": the first is the navigation row).
chip_clear() {
  local title_right chip_left
  read -r _ _ title_right _ < <(box_of "Settings" 2)
  read -r chip_left _ _ _ < <(box_of "Ready · not sending")
  [ $((chip_left - 31)) -gt "$title_right" ]
}

mkdir -p "$shots"
import -window root -crop 900x560+0+0 +repage "$shots/narrow-settings.png"
chip_clear || fail "the status chip covers the page title: chip at $(box_of "Ready · not sending"), title at $(box_of "Settings" 2)"

# Sideways over the page, then down over the preview column; the page scrolls smoothly.
xdotool mousemove --window "$window" 500 300
wait_frames
xdotool click --repeat 30 --delay 20 7
wait_frames
xdotool mousemove --window "$window" 700 300
wait_frames
xdotool click --repeat 30 --delay 20 5
for _ in $(seq 100); do inside "Quick actions" && inside "Show for" && break; sleep 0.1; done
inside "Quick actions" || fail "\"Quick actions\" is at $(box_of "Quick actions"), outside the 900 x 560 window"
inside "Show for" || fail "\"Show for\" (the column's last row) is at $(box_of "Show for"), outside the 900 x 560 window"
import -window root -crop 900x560+0+0 +repage "$shots/narrow-preview-end.png"
echo "narrow window: done"

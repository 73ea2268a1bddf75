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
xdotool windowsize "$window" 900 560
sleep 0.8

# box_of WORDS: "left top right bottom" of the text on screen.
box_of() {
  wait_text "$1"
  text_box "$1" | awk '{ print $1, $2, $1 + $3, $2 + $4 }'
}
# on_screen WORDS: fails unless the text lies inside the 900 x 560 window.
on_screen() {
  local l t r b
  read -r l t r b < <(box_of "$1")
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le 900 ] && [ "$b" -le 560 ] ||
    fail "\"$1\" is at $l $t $r $b, outside the 900 x 560 window"
}

mkdir -p "$shots"
import -window root -crop 900x560+0+0 +repage "$shots/narrow-settings.png"
read -r _ _ title_right _ < <(box_of "Settings" 2)  # the first is the navigation row
read -r chip_left _ _ _ < <(box_of "Ready · not sending")
# The chip's pill starts 31 px left of its text.
[ $((chip_left - 31)) -gt "$title_right" ] || fail "the status chip covers the page title"

# Sideways over the page, then down over the preview column.
xdotool mousemove --window "$window" 500 300
xdotool click --repeat 30 --delay 20 7
sleep 0.3
xdotool mousemove --window "$window" 700 300
xdotool click --repeat 30 --delay 20 5
sleep 0.5
on_screen "Quick actions"
on_screen "Show for"  # the last row of the column
import -window root -crop 900x560+0+0 +repage "$shots/narrow-preview-end.png"
echo "narrow window: done"

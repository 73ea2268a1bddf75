#!/usr/bin/env bash
# The real window under Xvfb: a module card dragged by its handle with the pointer (xdotool) moves
# one place down, and the new order is what the settings file in APPDATA holds afterwards.
#   modules_drag.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

start_display

start_program "$program" "" modules  # no settings file: the default order
sleep 0.5  # the rest of the cards' fade-in

# The handles: a column through the drag-handle glyphs, each glyph a cluster of rows (at least 6 high,
# unlike the cards' borders) a little brighter than the card's fill.
import -window root -crop 1340x880+0+0 +repage "$work/shot.png"
mapfile -t handles < <(
  convert "$work/shot.png" -crop 12x880+277+0 -resize '1x880!' -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $2 > 75 { print $2, $5 }' |
    awk 'function flush() { if (top >= 0 && last - top >= 6) print int((top + last) / 2) }
         BEGIN { top = -1 }
         $2 > 24 && $2 < 60 { if (top < 0 || $1 - last > 8) { flush(); top = $1 } last = $1 }
         END { flush() }')
if [ "${#handles[@]}" -ne 9 ]; then
  echo "expected 9 drag handles, found ${#handles[@]}: ${handles[*]}" >&2
  cp "$work/shot.png" /tmp/modules_drag_window_failure.png
  exit 1
fi

# Song (third) down past the middle of Song progress (fourth), then released.
x=283
from=${handles[2]}
to=$((handles[3] + 10))
xdotool mousemove "$x" "$from"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for y in $(seq $((from + 8)) 8 "$to") "$to"; do
  xdotool mousemove "$x" "$y"
  sleep 0.1
done
sleep 0.4
xdotool mouseup 1
sleep 1

settings="$home/appdata/OrvaneChatbox/config-v3.json"
order=$(jq -r '.order | join(",")' "$settings")
expected="Header,Status,Progress,Song,Lyrics,Time,System,Platform,Countdown"
if [ "$order" != "$expected" ]; then
  echo "saved order: $order; expected: $expected" >&2
  exit 1
fi
echo "saved order: $order"

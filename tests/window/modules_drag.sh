#!/usr/bin/env bash
# The real window under Xvfb: a module card dragged by its handle with the pointer (xdotool) moves
# one place down, and the new order is what the settings file in APPDATA holds afterwards. The handles
# are found on the screen itself: nine of them must be drawn.
#   modules_drag.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

start_display

start_program "$program" "" modules  # no settings file: the default order

# The handles: a column through the drag-handle glyphs, each glyph a cluster of rows (at least 6 high,
# unlike the cards' borders) a little brighter than the card's fill. The cards fade in one after
# another, so the screen is looked at until all nine show.
find_handles() {
  import -window root -crop 1340x880+0+0 +repage "$work/shot.png"
  convert "$work/shot.png" -crop 12x880+277+0 -resize '1x880!' -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $2 > 75 { print $2, $5 }' |
    awk 'function flush() { if (top >= 0 && last - top >= 6) print int((top + last) / 2) }
         BEGIN { top = -1 }
         $2 > 24 && $2 < 60 { if (top < 0 || $1 - last > 8) { flush(); top = $1 } last = $1 }
         END { flush() }'
}
handles=()
for _ in $(seq 50); do
  mapfile -t handles < <(find_handles)
  [ "${#handles[@]}" -eq 9 ] && break
  sleep 0.2
done
if [ "${#handles[@]}" -ne 9 ]; then
  mkdir -p "$shots"
  cp "$work/shot.png" "$shots/modules-drag-failure.png"
  fail "expected 9 drag handles, found ${#handles[@]}: ${handles[*]} (the screen: $shots/modules-drag-failure.png)"
fi

# Song (third) down past the middle of Song progress (fourth), then released.
x=283
from=${handles[2]}
to=$((handles[3] + 10))
# Each step of the drag is seen by frames of the program's before the next.
xdotool mousemove "$x" "$from"
wait_frames
xdotool mousedown 1
wait_frames
for y in $(seq $((from + 8)) 8 "$to") "$to"; do
  xdotool mousemove "$x" "$y"
  wait_frames
done
# The card follows the pointer with a short glide; it is released where the pointer rests.
wait_frames 6
xdotool mouseup 1

settings="$home/appdata/OrvaneChatbox/config-v3.json"
expected="Header,Status,Progress,Song,Lyrics,Time,System,Platform,Countdown"
order=""
for _ in $(seq 100); do
  order=$(jq -r '.order | join(",")' "$settings" 2>/dev/null || true)
  [ "$order" = "$expected" ] && break
  sleep 0.1
done
[ "$order" = "$expected" ] || fail "saved order: ${order:-none}; expected: $expected"
echo "saved order: $order"

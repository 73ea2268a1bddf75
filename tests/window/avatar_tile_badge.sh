#!/usr/bin/env bash
# The avatar tile's hover badge in the real window under Xvfb, on the narrowest tile the window makes
# (its smallest size, two columns) and on a wide one (a 2560 wide window, four columns): hovered, the
# badge "Open on vrchat.com" is on screen and clear of the tile's initials. Screenshots of both go to
# the output folder.
#   avatar_tile_badge.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"
mkdir -p "$shots"

start_display 2560x1440
start_program "$program" '{
  "avatars": [
    {"id": "avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000", "name": "Wide Word"},
    {"id": "avtr_3a5b7c01-1d2e-4f30-9a4b-000000001eef", "name": "Neon Fox"},
    {"id": "avtr_3a5b7c02-1d2e-4f30-9a4b-000000003dde", "name": "Robo Owl"}
  ]
}' avatars
xdotool windowmove "$window" 0 0

# hover_first_tile NAME WIDTH HEIGHT: the window at that size, the pointer on the first tile's
# banner; checks the badge and leaves a screenshot.
hover_first_tile() {
  local name=$1 width=$2 height=$3 title_box left top
  xdotool windowsize --sync "$window" "$width" "$height"
  xdotool mousemove --window "$window" 5 5
  # The tiles move with the new size: wait until the first title stays put.
  wait_still "Wide Word"
  title_box=$(text_box "Wide Word")
  read -r left top _ _ <<<"$title_box"
  # The title sits 11 right of the tile's left edge and 116 below its top; the banner above it.
  xdotool mousemove --window "$window" $((left - 11 + 40)) $((top - 116 + 50))
  # Three bars say the words; the fourth one is the badge.
  wait_text "Open on vrchat.com" 5 4
  wait_settled  # the fades over, for the picture
  import -window root -crop "${width}x${height}+0+0" +repage "$shots/avatar-tile-badge-$name.png"
  echo "avatar_tile_badge: $shots/avatar-tile-badge-$name.png"
  # No box of the words may cross the box of the initials.
  awk -F'\t' '
    { split($1, b, " ") }
    $2 == "WW" { l = b[1]; t = b[2]; r = b[1] + b[3]; bt = b[2] + b[4] }
    $2 == "Open on vrchat.com" { n++; L[n] = b[1]; T[n] = b[2]; R[n] = b[1] + b[3]; B[n] = b[2] + b[4] }
    END {
      if (r == "") { print "no initials on screen"; exit 1 }
      for (i = 1; i <= n; i++)
        if (L[i] < r && R[i] > l && T[i] < bt && B[i] > t) { print "the badge crosses the initials"; exit 1 }
    }' "$work/textmap.txt" || fail "$name: the badge and the initials overlap"
}

hover_first_tile narrowest 1160 720
hover_first_tile wide 2560 1440
echo "avatar_tile_badge: the badge stayed clear of the initials on both tiles"

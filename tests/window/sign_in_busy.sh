#!/usr/bin/env bash
# The account form while a sign-in runs, in the real window under Xvfb against the VRChat API
# stand-in (told to answer after 5 s, time enough to look at the window on a loaded machine): "Sign
# in" cannot be clicked then, and must look it, dimmed as
# ImGui's own disabled widgets are. Compares a pixel of the button's fill at rest and while the
# request runs; screenshots of both go to the output folder.
#   sign_in_busy.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"
mkdir -p "$shots"
[ -n "${VRCHAT_API_STANDIN:-}" ] || fail "VRCHAT_API_STANDIN names no stand-in of the VRChat API"

"$VRCHAT_API_STANDIN" --think=5000 >"$work/api.url" 2>"$work/api.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/api.url" ] && break; sleep 0.1; done
ORVANE_VRCHAT_API_BASE_URL=$(head -n 1 "$work/api.url")
[ -n "$ORVANE_VRCHAT_API_BASE_URL" ] || fail "the API stand-in never said its address"
export ORVANE_VRCHAT_API_BASE_URL

start_display
start_program "$program" "" settings

# The button's text is its icon (U+E428), two blanks and the words.
sign_in_button="$(printf '\xee\x90\xa8')  Sign in"
wait_text "$sign_in_button"
read -r text_left _ _ _ <<<"$(text_box "$sign_in_button")"
read -r sign_x sign_y < <(text_centre "$sign_in_button")
# brightness X Y: the sum of red, green and blue of one pixel of the window as it is now.
brightness() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*srgba?\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' | awk '{ print $1 + $2 + $3 }'
}
# The pill's fill, 7 left of its text (inside its 14 of padding), away from the pointer.
fill_x=$((text_left - 7))
xdotool mousemove --window "$window" 330 61
# At rest once two samples three frames apart agree (the page's entrance and a hover fade out).
at_rest=""
for _ in $(seq 50); do
  wait_frames 3
  now=$(brightness "$fill_x" "$sign_y")
  [ "$now" = "$at_rest" ] && break
  at_rest=$now
done
import -window root -crop 1340x880+0+0 +repage "$shots/account-at-rest.png"

# The two edits stand left of the button: the name edit's middle 372 and the password edit's 154
# left of the button's text middle.
click $((sign_x - 372)) "$sign_y"
type_text "walker"
click $((sign_x - 154)) "$sign_y"
type_text "correct horse"
click_text "$sign_in_button"
xdotool mousemove --window "$window" 330 61
wait_text "Talking to VRChat…"
# The text map is written before its frame is shown: the fill is sampled until it is dimmed (the
# stand-in thinks for 5 s), and a failure names the last value seen.
for _ in $(seq 40); do
  busy=$(brightness "$fill_x" "$sign_y")
  awk -v a="$at_rest" -v b="$busy" 'BEGIN { exit !(b < 0.8 * a) }' && break
  sleep 0.1
done
import -window root -crop 1340x880+0+0 +repage "$shots/account-signing-in.png"
echo "sign_in_busy: the button's fill at rest $at_rest, while signing in $busy (sum of red, green, blue)"
awk -v a="$at_rest" -v b="$busy" 'BEGIN { exit !(b < 0.8 * a) }' ||
  fail "\"Sign in\" looks the same while a sign-in runs ($at_rest at rest, $busy busy)"

# A click while it runs does nothing: the stand-in is asked once. The stand-in logs a request as it
# answers, 5 s after it came, so a second one would show up to 5 s after the click: the log is watched
# for 10 s. The requests are counted first: a second one is the fault, whatever else happened; only
# with one request is a click that came after the answer worth saying.
click_text "$sign_in_button"
clicked_at=$SECONDS
busy_after_click=$([ -n "$(text_box "Talking to VRChat…")" ] && echo yes || true)
wait_text "VRChat wants your 2FA code" 20
requests=1
while [ $((SECONDS - clicked_at)) -le 10 ] && [ "$requests" -le 1 ]; do
  requests=$(grep -c '/auth/user' "$work/api.log" || true)
  sleep 0.2
done
[ "$requests" -eq 1 ] || fail "the disabled button sent another sign-in ($requests requests): $(cat "$work/api.log")"
[ -n "$busy_after_click" ] || fail "the answer came before the second click could be tried"
xdotool mousemove --window "$window" 330 61
for _ in $(seq 50); do
  again=$(brightness "$fill_x" "$sign_y")
  awk -v a="$at_rest" -v b="$again" 'BEGIN { exit !(b > 0.95 * a && b < 1.05 * a) }' && break
  sleep 0.1
done
awk -v a="$at_rest" -v b="$again" 'BEGIN { exit !(b > 0.95 * a && b < 1.05 * a) }' ||
  fail "\"Sign in\" stayed dimmed after the answer ($at_rest at rest, $again now)"
echo "sign_in_busy: dimmed while the request ran, itself again after it"

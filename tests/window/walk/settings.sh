# Settings (checklist rows 54 to 65): the connection grid, the test message, the two flags, the VRChat
# sign-in against the API stand-in, sharing avatars with the stand-in's index, the accent colour and
# the About card. Leaves the walk's ip, port and interval, sending on, the typing indicator on, the
# notification sound off, signed out, sharing off (at the stand-in's index), accent Pink.
[ -n "${VRCHAT_API_STANDIN:-}" ] || fail "the Settings walk needs VRCHAT_API_STANDIN (the VRChat API stand-in)"
api=$ORVANE_VRCHAT_API_BASE_URL
api_log="$work/vrchat-api.log"

# The buttons' texts begin with their icon and two spaces.
test_button="$(glyph e398)  Send test message"
sign_in_button="$(glyph e428)  Sign in"
verify_button="$(glyph e40c)  Verify code"
sign_out_button="$(glyph e42a)  Sign out"
open_search_button="$(glyph e5de)  Open search"
source "$here/shared/dump_order.sh"

# --- helpers of this section --------------------------------------------------------------------------
# settings_box WORDS: the text's "left top width height" once it is at rest (the page scrolls
# smoothly), else fails.
settings_box() {
  wait_still "$1"
  text_box "$1"
}
# settings_at WORDS DX DY: "x y" at DX from the text's left edge and DY from its middle.
settings_at() {
  awk -v b="$(settings_box "$1")" -v dx="$2" -v dy="$3" \
    'BEGIN { split(b, a, " "); printf "%d %d\n", a[1] + dx, a[2] + a[4] / 2 + dy }'
}
# settings_scroll WORDS: wheels the page until the text's top lies between 120 and 520, clear of the
# toasts at the bottom, or as far as the page goes.
settings_scroll() {
  local top height last=""
  xdotool mousemove --window "$window" 600 480
  wait_frames
  for _ in $(seq 40); do
    read -r _ top _ height <<<"$(settings_box "$1")"
    [ "$top" -ge 120 ] && [ "$top" -le 520 ] && return 0
    # At the page's end: whole on screen will do.
    [ "$top" = "$last" ] && [ "$top" -ge 90 ] && [ $((top + height)) -le 875 ] && return 0
    last=$top
    if [ "$top" -lt 120 ]; then xdotool click 4; else xdotool click 5; fi
    wait_frames
  done
  fail "could not scroll \"$1\" into view"
}
settings_top() {
  xdotool mousemove --window "$window" 600 480
  wait_frames
  for _ in $(seq 15); do xdotool click 4; done
  wait_frames
  settings_box "Connection" >/dev/null
}
# The mouse out of the way: over the page's subtitle, which reacts to nothing. The hover fades it
# leaves behind run on the program's clock (0.18 s at most): after they have, a frame that started
# later is on the screen.
settings_rest() {
  xdotool mousemove --window "$window" 330 61
  wait_frames
  sleep 0.3
  wait_frames 3
}
# settings_type X Y TEXT: replaces an edit's text (click, select all, type).
settings_type() {
  click "$1" "$2"
  type_into "$3"
}
# The switch of a toggle row sits at the row's right end: 622 right of its label's left edge and 6
# below the label's middle (the label sits above the row's subtitle), in this 1340 wide window.
settings_toggle() {
  # shellcheck disable=SC2046
  click $(settings_at "$1" 622 6)
}
# settings_crop NAME X Y W H: that part of the window as it is now.
settings_crop() { import -window root -crop "${4}x${5}+$2+$3" +repage "$work/crop-$1.png"; }
# settings_same A B: two crops alike (text rendered the same, no more than a few pixels apart).
settings_same() {
  local differ
  differ=$(compare -metric AE -fuzz 4% "$work/crop-$1.png" "$work/crop-$2.png" null: 2>&1 || true)
  [ "${differ%% *}" -le 8 ] 2>/dev/null
}
# settings_expect_crop NAME X Y W H like|unlike OTHER WHAT: takes the crop NAME until it looks like (or
# unlike) the crop OTHER, a new frame between two looks, else fails saying WHAT after 10 s. The text
# map that the steps wait on is written before its frame reaches the screen, so the first crop may
# still show the frame before.
settings_expect_crop() {
  local name=$1 want=$6 other=$7 what=$8 same deadline=$((SECONDS + 10))
  while [ "$SECONDS" -le "$deadline" ]; do
    settings_crop "$name" "$2" "$3" "$4" "$5"
    same=unlike
    settings_same "$name" "$other" && same=like
    [ "$same" = "$want" ] && return 0
    wait_frames
  done
  fail "$what"
}
# settings_pixel X Y: "r g b" of one pixel of the window as it is now.
settings_pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*srgba?\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}
# settings_redness WORDS: how much more red than green the text's reddest pixel has (the theme's red
# has 154 more, its amber 66, the greys none).
settings_redness() {
  local x y w h
  read -r x y w h <<<"$(settings_box "$1")"
  import -window root -crop "${w}x${h}+$x+$y" +repage -depth 8 txt:- | tail -n +2 |
    sed -E 's/.*srgba?\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
    awk '{ if ($1 - $2 > best) best = $1 - $2 } END { print best + 0 }'
}
# settings_tint WORDS red|amber: waits until the text is drawn red (110 or more), or amber (from 40 to
# 109, the same in two looks in a row with frames drawn between them: a red text fading in passes
# through these values, and a slow machine may still show the same frame at a second look), else
# fails after 10 s with the value seen last. The text map comes before its frame reaches the screen.
settings_tint() {
  local redness="" before deadline=$((SECONDS + 10))
  while [ "$SECONDS" -le "$deadline" ]; do
    before=$redness
    redness=$(settings_redness "$1")
    if [ "$2" = red ]; then
      [ "$redness" -ge 110 ] && return 0
    else
      [ "$redness" -ge 40 ] && [ "$redness" -lt 110 ] && [ "$redness" = "$before" ] && return 0
    fi
    wait_frames
  done
  fail "\"$1\" is not $2 (red over green by $redness)"
}
# settings_one_toast TEXT: the test message's toast TEXT is on screen, and it is the only one.
settings_one_toast() {
  wait_text "$1"
  local toasts
  toasts=$(awk -F'\t' '$2 ~ /^ *(Test message sent|Sent, but VRChat isn.t listening|Failed: .*)$/' "$work/textmap.txt" | wc -l)
  [ "$toasts" -eq 1 ] || fail "$toasts test message toasts on screen, not one"
}
# Before the next test message, the last one's toast has gone (toasts stay 3 s).
settings_no_toasts() {
  wait_no_text "Test message sent"
  wait_no_text "Sent, but VRChat isn't listening"
  for _ in $(seq 50); do grep -qP '\tFailed: ' "$work/textmap.txt" || return 0; sleep 0.1; done
  fail "a \"Failed\" toast stays on screen"
}
# settings_api_count PATTERN: how many requests the API stand-in logged that match PATTERN.
settings_api_count() { grep -cE "$1" "$api_log" || true; }
# settings_any_text SECONDS WORDS...: waits until one of the texts is on screen; prints it.
settings_any_text() {
  local seconds=$1 words
  shift
  for _ in $(seq $((seconds * 10))); do
    for words in "$@"; do [ -n "$(text_box "$words")" ] && { echo "$words"; return 0; }; done
    sleep 0.1
  done
  fail "none on screen: $*"
}

go_page 7 "Connection"
settings_top
step settings

# --- 54: Update every: the slider snaps to 0.5 s steps from 1.5 to 10 -------------------------------
# The slider's track starts 112 right of its label's left edge (the grid's label column and gap) and
# is 260 long; its grab sits at the left end at 1.5 s.
read -r track_x track_y < <(settings_at "Update every" 112 0)
drag_along "$track_x" "$track_y" 6 60 120 180 240 300 340
wait_text "10.0 s"
expect_setting .interval_secs 10
click $((track_x + 150)) "$track_y"
for _ in $(seq 100); do [ "$(setting .interval_secs)" != 10 ] && break; sleep 0.1; done
interval=$(setting .interval_secs)
awk -v v="$interval" 'BEGIN { exit !(v > 1.5 && v < 10 && v * 2 == int(v * 2)) }' ||
  fail "the slider's middle gave $interval s, not a step of 0.5 s between 1.5 and 10"
wait_text "$(printf '%.1f s' "$interval")"
step interval-middle
drag_along "$track_x" "$track_y" 150 100 40 0 -40
wait_text "1.5 s"
expect_setting .interval_secs 1.5

# --- 54, 55: IP and port, and the test message in each state ----------------------------------------
# While the address is half typed the sender would send to whatever it reads as: sending stays off
# until the walk's address is back.
click_text "Stop sending"
wait_text "Start sending"
settings_rest
# The IP edit and the port field start 112 right of their labels' left edges and are 170 wide.
read -r ip_x ip_y < <(settings_at "IP address" 197 0)
settings_type "$ip_x" "$ip_y" "999.1.1.1"
expect_setting .ip '"999.1.1.1"'
wait_text "Can't check connection"  # not a loopback address: nothing to probe
settings_no_toasts
mark_dump
click_text "$test_button"
settings_one_toast 'Failed: not an IPv4 address: "999.1.1.1"'
step test-message-failed
# The test message goes out in the frame that shows its toast, if at all.
dump_caught_up
expect_no_dump 'Orvane Chatbox test'
settings_type "$ip_x" "$ip_y" "127.0.0.1"
expect_setting .ip '"127.0.0.1"'
wait_text "VRChat connected"

read -r port_x port_y < <(settings_at "Port" 197 0)
drag_along "$port_x" "$port_y" 0 10 20 30 40 50 60
for _ in $(seq 100); do [ "$(setting .port)" != "$VRCHAT_PORT" ] && break; sleep 0.1; done
dragged=$(setting .port)
[ "$dragged" -gt "$VRCHAT_PORT" ] && [ "$dragged" -le $((VRCHAT_PORT + 20)) ] ||
  fail "dragging the port 60 px right gave $dragged (from $VRCHAT_PORT)"
# settings_port TYPED SAVED: a Ctrl+click turns the field into an edit (as a double click does, which
# slow frames can take for two single clicks); Enter takes what was typed, within 1..65535, and the
# settings file must then say SAVED. A click that left the field as it was is tried again.
settings_port() {
  for _ in 1 2 3; do
    xdotool keydown ctrl
    wait_frames
    click "$port_x" "$port_y"
    xdotool keyup ctrl
    wait_frames
    type_into "$1"
    xdotool key Return
    wait_frames
    settings_rest
    for _ in $(seq 100); do [ "$(setting .port)" = "$2" ] && break 2; sleep 0.1; done
  done
  expect_setting .port "$2"
}
settings_port 70000 65535
settings_port 0 1
wait_text "VRChat not listening"
settings_no_toasts
mark_dump
click_text "$test_button"
settings_one_toast "Sent, but VRChat isn't listening"
step test-message-not-listening
dump_caught_up
expect_no_dump 'Orvane Chatbox test'
settings_port "$VRCHAT_PORT" "$VRCHAT_PORT"
expect_setting .ip '"127.0.0.1"'
wait_text "VRChat connected"
settings_no_toasts
mark_dump
click_text "$test_button"
settings_one_toast "Test message sent"
expect_dump '/chatbox/input sTF "Orvane Chatbox test ✓" #T #F'
step test-message-sent
mark_dump
click_text "Start sending"
wait_text "Stop sending"
expect_dump ' /chatbox/input '

# --- 56: Notification sound and typing indicator --------------------------------------------------------
settings_toggle "Notification sound"
expect_setting .notify_sound true
mark_dump
expect_dump '/chatbox/input sTT '  # the chatbox's sound flag
settings_toggle "Notification sound"
expect_setting .notify_sound false
mark_dump
expect_dump '/chatbox/input sTF '
# Typing in the quick message shows VRChat's typing bubble only while the indicator is on.
# settings_room: the room that the quick message edit's counter ("N characters left") gives.
settings_room() {
  awk -F'\t' '{ t = $2; sub(/^[ \t]+/, "", t) } t ~ /^[0-9]+ characters? left$/ { print t + 0; exit }' "$work/textmap.txt"
}
# settings_quick_letter: an "a" typed into the quick message edit (its middle 30 below its label's,
# 153 right of the label's left edge), found anew at each try: the preview column's cards move as
# the bubble gains or loses a line. Tried until the counter has counted the letter, which shows that
# the edit had the keyboard.
settings_quick_letter() {
  local room
  for _ in 1 2 3; do
    room=$(settings_room)
    # shellcheck disable=SC2046
    settings_type $(settings_at "Quick message" 153 30) a
    for _ in $(seq 50); do [ "$(settings_room)" = $((room - 1)) ] && return 0; sleep 0.1; done
  done
  fail "the quick message edit never took a typed letter (the counter says $(settings_room) left)"
}
settings_toggle "Typing indicator"
expect_setting .typing_indicator false
mark_dump
settings_quick_letter
step typing-indicator-off
# The sender's next text comes from a cycle that saw the edit with its letter.
sender_caught_up
expect_no_dump '/chatbox/typing T'
xdotool key BackSpace
wait_frames
settings_toggle "Typing indicator"
expect_setting .typing_indicator true
mark_dump
settings_quick_letter
expect_dump '/chatbox/typing T #T'
step typing-indicator-on
mark_dump
xdotool key BackSpace
expect_dump '/chatbox/typing F #F'
settings_rest
click 330 61  # the edit lets go

# --- 60, 61, 62: sharing, set up while signed out (nothing can be posted before the sign-in) ----------
share_note="Avatars of people in your world need the VRChat sign-in above. Only the avatar ID and name leave your PC."
# With sharing on, the sharing thread's next pass (it sleeps 6 s while sharing is off) replaces "Sharing
# off" with one of these: signed out, only the user's own avatars can be candidates.
signed_out_status=("Sign in to VRChat to collect avatars" "No public avatars to share yet")
# settings_no_posts WHEN: the index has had no avatar yet.
settings_no_posts() {
  [ "$(settings_api_count '^POST /api/avatars')" -eq 0 ] && ! grep -q '^index: ' "$api_log" ||
    fail "the index got avatars $1: $(grep -E '^(POST /api/avatars|index: )' "$api_log" | paste -sd' ')"
}
settings_no_posts "before sharing was turned on"
settings_scroll "Share avatars I see"
settings_toggle "Share avatars I see"
expect_setting .share_avatars true
wait_text "Index"
wait_text "$share_note"
settings_any_text 30 "${signed_out_status[@]}" >/dev/null
step sharing-on
# The index edit lies below its label: 31 below the label's top, 180 right of its left edge.
read -r index_x index_y < <(settings_at "Index" 180 25)
settings_type "$index_x" "$index_y" "avatars.example/api/avatars"
expect_setting .index_url '"avatars.example/api/avatars"'
wait_text "Set a valid index address" 30
settings_tint "Set a valid index address" amber
wait_no_text "$open_search_button"
step sharing-bad-address
settings_type "$index_x" "$index_y" "$api/api/avatars"
expect_setting .index_url "\"$api/api/avatars\""
wait_text "$open_search_button"
settings_any_text 30 "${signed_out_status[@]}" >/dev/null
settings_rest
step sharing-loopback-index
click_text "$open_search_button"
expect_opened "^$api\$"
settings_no_posts "before the sign-in"
# Off again for the sign-in, so that the index's first avatars come from the signed-in pass below.
settings_sharing_off() {
  settings_scroll "Share avatars I see"
  settings_toggle "Share avatars I see"
  expect_setting .share_avatars false
  wait_no_text "Index"
  wait_no_text "$open_search_button"
  wait_no_text "$share_note"
  expect_setting .index_url "\"$api/api/avatars\""
}
settings_sharing_off
step sharing-off

# --- 57: Sign in -----------------------------------------------------------------------------------------
settings_scroll "VRChat account"
# The two edits stand left of the "Sign in" button: the name edit's middle 372 and the password
# edit's 154 left of the button's text middle.
read -r sign_x sign_y < <(text_centre "$sign_in_button")
name_x=$((sign_x - 372)) password_x=$((sign_x - 154))
settings_rest
settings_crop password-empty $((password_x - 100)) $((sign_y - 12)) 200 24
settings_crop name-empty $((name_x - 100)) $((sign_y - 12)) 200 24
click_text "$sign_in_button"
wait_text "Enter your VRChat name and password"
settings_tint "Enter your VRChat name and password" red
step sign-in-blank
[ "$(settings_api_count '/auth/user')" -eq 0 ] || fail "a blank sign-in reached VRChat"
settings_type "$name_x" "$sign_y" "walker"
settings_type "$password_x" "$sign_y" "correct horse"
settings_rest
settings_expect_crop name-typed $((name_x - 100)) $((sign_y - 12)) 200 24 unlike name-empty "the name edit shows no name"
click_text "$sign_in_button"
wait_text "Talking to VRChat…"
step sign-in-talking
wait_text "VRChat wants your 2FA code" 30
settings_rest
settings_expect_crop password-after $((password_x - 100)) $((sign_y - 12)) 200 24 like password-empty \
  "the password edit was not emptied"
settings_expect_crop name-after $((name_x - 100)) $((sign_y - 12)) 200 24 like name-typed "the name edit lost the name"
step sign-in-needs-code
[ "$(settings_api_count '^GET /api/1/auth/user 200')" -eq 1 ] || fail "the stand-in did not take one sign-in"
# The login cookie is saved at once, sealed with the keyring's key: never as it came.
for _ in $(seq 100); do [ -n "$(jq -r '.vrc_cookie // empty' "$settings_file")" ] && break; sleep 0.1; done
[ -n "$(jq -r '.vrc_cookie // empty' "$settings_file")" ] || fail "the login cookie was not saved"
! grep -q 'authcookie_' "$settings_file" || fail "the settings file holds the login cookie as it came"

# --- 58: Verify code -------------------------------------------------------------------------------------
# The code edit's middle is 77 left of the "Verify code" button's text.
read -r verify_x verify_y < <(text_centre "$verify_button")
code_x=$((verify_x - 77))
settings_crop code-empty $((code_x - 50)) $((verify_y - 12)) 100 24
settings_type "$code_x" "$verify_y" "654321"
click_text "$verify_button"
wait_text "Talking to VRChat…"
wait_text "VRChat wants your 2FA code" 30
settings_rest
settings_expect_crop code-after-wrong $((code_x - 50)) $((verify_y - 12)) 100 24 like code-empty \
  "the code edit was not emptied"
[ "$(settings_api_count '^POST /api/1/auth/twofactorauth/totp/verify 200')" -eq 1 ] || fail "the wrong code did not reach VRChat"
settings_type "$code_x" "$verify_y" "123456"
click_text "$verify_button"
wait_text "Talking to VRChat…"
wait_text "Signed in as Walker" 30
wait_text "Signed in"
wait_text "Walker"
wait_text "$sign_out_button"
wait_no_text "$verify_button"
wait_no_text "$sign_in_button"
settings_rest
step signed-in

signed_in_at=$SECONDS

# --- 63, 64: the accent colour ---------------------------------------------------------------------------
settings_scroll "Accent colour"
# The six swatches stand in a row above "Match album art": swatch i's middle is 20 + 52 i right of the
# label's left edge and 31 above the label's middle.
read -r art_x art_y < <(settings_at "Match album art" 0 0)
swatch() { echo "$((art_x + 20 + 52 * $1)) $((art_y - 31))"; }
read -r pink_x pink_y < <(swatch 3)
read -r green_x green_y < <(swatch 4)
click "$pink_x" "$pink_y"
expect_setting .accent '"Pink"'
# The check mark (a glyph of the icon font) moves into the Pink swatch.
check_glyph=$(glyph e182)
for _ in $(seq 100); do
  read -r cx cy < <(text_centre "$check_glyph")
  [ $((cx - pink_x)) -ge -3 ] && [ $((cx - pink_x)) -le 3 ] && [ $((cy - pink_y)) -ge -3 ] && [ $((cy - pink_y)) -le 3 ] && break
  sleep 0.1
done
[ $((cx - pink_x)) -ge -3 ] && [ $((cx - pink_x)) -le 3 ] || fail "the check mark is at $cx $cy, not in the Pink swatch at $pink_x $pink_y"
sleep 0.5  # the ring's 0.3 s growth
step accent-pink  # the ring and the check on Pink, the window's accent pink; the tooltip names it
green_before=$(settings_pixel $((green_x + 7)) "$green_y")
settings_toggle "Match album art"
expect_setting .accent_from_art true
read -r _ g1 _ <<<"$green_before"
for _ in $(seq 100); do
  green_dim=$(settings_pixel $((green_x + 7)) "$green_y")
  read -r _ g2 _ <<<"$green_dim"
  [ "$g2" -lt $((g1 - 40)) ] && break
  sleep 0.1
done
[ "$g2" -lt $((g1 - 40)) ] || fail "the swatches did not dim (green swatch $green_before, then $green_dim)"
step accent-match-art
click "$green_x" "$green_y"
wait_frames 10  # a click that took would have been saved in the frame that took it
[ "$(setting .accent)" = '"Pink"' ] || fail "a dimmed swatch took a click"
settings_toggle "Match album art"
expect_setting .accent_from_art false
expect_setting .accent '"Pink"'

# --- 65: About -------------------------------------------------------------------------------------------
settings_scroll "Lyrics provided by lrclib.net"
wait_text "Orvane Chatbox"
wait_text "Version 0.6 · C++20 and Dear ImGui, built for Linux"
read -r about_x about_y _ < <(settings_box "Orvane Chatbox")
settings_rest
settings_crop logo-1 $((about_x - 56)) $((about_y - 12)) 48 68
# Looked at again, a new frame each time, until it differs from the first look (10 s at most).
looked=$SECONDS
while [ $((SECONDS - looked)) -le 10 ]; do
  wait_frames
  settings_crop logo-2 $((about_x - 56)) $((about_y - 12)) 48 68
  settings_same logo-1 logo-2 || break
done
settings_same logo-1 logo-2 && fail "the About logo stands still"
step about

# --- 60, 61: sharing signed in: the stand-in's index gets the avatars worn in the world -----------------
# Signed in with sharing off, the sharing thread has had two passes at least (it sleeps 6 to 8 s) by
# now, while the accent colour and the About card were walked: the index has still had nothing.
while [ $((SECONDS - signed_in_at)) -lt 20 ]; do sleep 1; done
settings_no_posts "while sharing was off"
settings_scroll "Share avatars I see"
settings_toggle "Share avatars I see"
expect_setting .share_avatars true
wait_text "$open_search_button"
for _ in $(seq 900); do grep -qP '\tShared [0-9]+ avatars$' "$work/textmap.txt" && break; sleep 0.1; done
grep -qP '\tShared [0-9]+ avatars$' "$work/textmap.txt" || fail "the sharing status never said \"Shared N avatars\""
# The players of the walk's log wear "avtr_" and their id's digits at the stand-in.
grep -q '^index: avtr_0b7c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3 ' "$api_log" || fail "the index never got Sam Player's avatar"
grep -q '^index: avtr_1a2b3c4d-5e6f-4a70-8b91-c2d3e4f5a6b7 ' "$api_log" || fail "the index never got Kit Kat's avatar"
! grep -E '^index: .*(Sam Player|Kit Kat)' "$api_log" || fail "a player's name reached the index"
step sharing-shared

# --- 59: Sign out ----------------------------------------------------------------------------------------
settings_scroll "VRChat account"
click_text "$sign_out_button"
wait_text "Not signed in"
wait_text "$sign_in_button"
wait_no_text "$sign_out_button"
expect_setting .vrc_cookie '""'
settings_rest
step signed-out
# The password never left the stand-in's side: not in the program's output, its settings or any log.
! grep -rq 'correct horse' "$settings_file" "$work/program.log" "$api_log" || fail "the password was written down"
! grep -q 'authcookie_' "$work/program.log" || fail "the program printed the login cookie"
settings_sharing_off

settings_top

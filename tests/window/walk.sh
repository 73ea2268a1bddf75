#!/usr/bin/env bash
# The whole program walked as a user: the real window under Xvfb with a private HOME, APPDATA and
# USERPROFILE, its own session bus with an unlocked keyring, oscdump as VRChat on a free port, mpv
# (with mpv-mpris) playing three tagged tracks, loopback stand-ins of the lyrics service and the
# VRChat API, and a VRChat log that the walk appends to. The sections in tests/window/walk/ drive the
# window with xdotool, one after another on the same running program, and check what the user would
# see (the texts on screen) or what VRChat would get; every step leaves a screenshot in
# build/screenshots/walk/. At the end the window is closed: the program must end with 0 within a
# second, and the settings file must hold every change the sections made.
#   walk.sh PROGRAM SCREENSHOT_FOLDER [SECTION ...]   (sections: all, in the order below)
program=$(realpath "$1")
shots=$(realpath -m "$(dirname "$(realpath -m "${2:-build/screenshots/window}")")/walk")
private_bus=1
source "$(dirname "$0")/lib.sh"
shift 2 || true
here=$(realpath "$(dirname "$0")")
all_sections=(home lyrics modules messages avatars avatar_size settings quick_actions)
sections=("$@")
if [ ${#sections[@]} -eq 0 ]; then
  for section in "${all_sections[@]}"; do [ -f "$here/walk/$section.sh" ] && sections+=("$section"); done
fi
rm -rf "$shots"
mkdir -p "$shots"

# --- the peers -------------------------------------------------------------------------------------
# start_standin PROGRAM NAME: a loopback stand-in that prints its base address first; sets
# standin_url. Its own output goes to $work/NAME.log.
start_standin() {
  "$1" >"$work/$2.url" 2>"$work/$2.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/$2.url" ] && break; sleep 0.1; done
  [ -s "$work/$2.url" ] || fail "the stand-in $1 never said its address"
  standin_url=$(head -n 1 "$work/$2.url")
}
[ -n "${LYRICS_STANDIN:-}" ] || fail "LYRICS_STANDIN names no stand-in of the lyrics service"
start_standin "$LYRICS_STANDIN" lyrics
export ORVANE_LYRICS_BASE_URL=$standin_url
if [ -n "${VRCHAT_API_STANDIN:-}" ]; then
  start_standin "$VRCHAT_API_STANDIN" vrchat-api
  export ORVANE_VRCHAT_API_BASE_URL=$standin_url
fi

start_display
start_vrchat_stand_in

# Three tagged tracks, playing in mpv on the private bus; playerctl reads back what the player does.
tracks=("Midnight Lines|Test Artist|Loopback" "Second Wind|Other Artist|Loopback" "Third Light|Test Artist|Echoes")
track_files=()
for i in "${!tracks[@]}"; do
  IFS='|' read -r title artist album <<<"${tracks[$i]}"
  sox -n -r 8000 -c 1 --comment "TITLE=$title" --comment "ARTIST=$artist" --comment "ALBUM=$album" \
    "$work/track$i.flac" synth 200 sine $((330 + 110 * i)) vol 0.1
  track_files+=("$work/track$i.flac")
done
mpv --no-config --no-video --ao=null --idle=yes --keep-open=yes --no-terminal \
  --script=/usr/lib/mpv-mpris/mpris.so --start=22 "${track_files[@]}" >"$work/mpv.log" 2>&1 &
pids+=($!)
player() { playerctl --player=mpv "$@" 2>/dev/null || true; }
for _ in $(seq 50); do [ "$(player status)" = Playing ] && break; sleep 0.1; done
[ "$(player status)" = Playing ] || fail "mpv is not playing"
# expect_player WHAT VALUE: waits until `playerctl WHAT` (status, or metadata title) says VALUE.
expect_player() {
  local value=$1; shift
  for _ in $(seq 50); do [ "$(player "$@")" = "$value" ] && return 0; sleep 0.1; done
  fail "the player's $* is \"$(player "$@")\", not \"$value\""
}

# The VRChat log in the USERPROFILE folder, as VRChat writes it; append_log adds lines while the
# program runs.
program_home="$work/home"
log_file="$program_home/profile/AppData/LocalLow/VRChat/VRChat/output_log_2026-12-17_10-00-00.txt"
mkdir -p "$(dirname "$log_file")"
append_log() {
  local line
  for line in "$@"; do printf '%s Log        -  %s\n' "$(date '+%Y.%m.%d %H:%M:%S')" "$line" >>"$log_file"; done
}
append_log "User Authenticated: Sam Player" \
  "[Behaviour] OnPlayerJoined Sam Player (usr_0b7c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3)" \
  "[Behaviour] OnPlayerJoined Kit Kat (usr_1a2b3c4d-5e6f-4a70-8b91-c2d3e4f5a6b7)" \
  "[Behaviour] Switching Sam Player to avatar Neon Fox" \
  "[Behaviour] Switching Kit Kat to avatar Chibi Dragon"

# vrchat_reports ADDRESS TYPE VALUE: a message to the program's listener, as VRChat sends it.
vrchat_reports() { oscsend osc.udp://127.0.0.1:9001 "$@"; }

# --- the program -----------------------------------------------------------------------------------
settings_file="$program_home/appdata/OrvaneChatbox/config-v3.json"
start_program "$program" "{
  \"ip\": \"127.0.0.1\",
  \"port\": $VRCHAT_PORT,
  \"interval_secs\": 1.5,
  \"typing_indicator\": true,
  \"avatars\": [
    {\"id\": \"avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000\", \"name\": \"Neon Fox\"},
    {\"id\": \"avtr_3a5b7c01-1d2e-4f30-9a4b-000000001eef\", \"name\": \"Black Cat\"}
  ]
}"
xdotool windowmove "$window" 0 0

# step NAME: a screenshot of the window as it is now, numbered in walk order.
step_count=0
step() {
  step_count=$((step_count + 1))
  sleep 0.3
  import -window root -crop 1340x880+0+0 +repage "$shots/$(printf '%02d' "$step_count")-$1.png"
}

# go_page N TEXT: Ctrl+N, as one quick chord, then waits until TEXT is on screen. Each key goes in an
# xdotool call of its own: the chord of one `xdotool key ctrl+N` turned no page about one time in four.
go_page() {
  xdotool keydown ctrl
  xdotool key "$1"
  xdotool keyup ctrl
  wait_text "$2"
  sleep 0.4  # the page's entrance
}

# setting FILTER: the settings file read through jq (compact output).
setting() { jq -c "$1" "$settings_file" 2>/dev/null || true; }
# expect_setting FILTER VALUE: waits until the saved settings say VALUE, and remembers the pair: the
# file must still say so after the program has ended (unless a later step expects another value).
expected_filters=()
declare -A expected_values
expect_setting() {
  local filter=$1 value=$2
  [ -n "${expected_values[$filter]+x}" ] || expected_filters+=("$filter")
  expected_values[$filter]=$value
  for _ in $(seq 50); do [ "$(setting "$filter")" = "$value" ] && return 0; sleep 0.1; done
  fail "the settings file says $filter = $(setting "$filter"), not $value"
}

# expect_opened PATTERN: waits until a web page matching PATTERN (grep -E) was asked to be opened.
expect_opened() {
  for _ in $(seq 30); do grep -qE "$1" "$work/opened" 2>/dev/null && return 0; sleep 0.1; done
  fail "no web page matching $1 was opened (opened: $(cat "$work/opened" 2>/dev/null))"
}

# Sending on from the start: every section may check what reaches VRChat.
click_text "Start sending"
expect_dump ' /chatbox/input '
wait_text "Stop sending"

for section in "${sections[@]}"; do
  [ -f "$here/walk/$section.sh" ] || fail "no walk section \"$section\""
  echo "walk: $section"
  # shellcheck disable=SC1090
  source "$here/walk/$section.sh"
done

# --- the clean exit --------------------------------------------------------------------------------
[ -n "${CLOSE_WINDOW:-}" ] || fail "CLOSE_WINDOW names no program that closes a window"
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
started=$(date +%s%N)
while kill -0 "$program_pid" 2>/dev/null; do
  [ $(($(date +%s%N) - started)) -lt 3000000000 ] || fail "the program still runs 3 s after its window was closed"
  # The program is our child: once it has ended, wait collects its status.
  if [ "$(ps -o stat= -p "$program_pid" 2>/dev/null | cut -c1)" = Z ]; then break; fi
  sleep 0.01
done
ended=$(date +%s%N)
status=0
wait "$program_pid" || status=$?
elapsed_ms=$(((ended - started) / 1000000))
echo "walk: the program ended with $status, ${elapsed_ms} ms after the close request"
[ "$status" -eq 0 ] || fail "the program ended with $status"
[ "$elapsed_ms" -le 1000 ] || fail "the program took ${elapsed_ms} ms to end"
for filter in "${expected_filters[@]}"; do
  [ "$(setting "$filter")" = "${expected_values[$filter]}" ] ||
    fail "after the exit the settings file says $filter = $(setting "$filter"), not ${expected_values[$filter]}"
done
echo "walk: ${#expected_filters[@]} settings read back after the exit; $step_count screenshots in $shots"

#!/usr/bin/env bash
# The program walked as a user, one section of the walk (a part of the window, tests/window/walk/) per
# run: the real window under Xvfb with a private HOME, APPDATA and USERPROFILE, in a network namespace
# of its own with its own session bus and an unlocked keyring, oscdump as VRChat on a free port, mpv
# (with mpv-mpris) playing three tagged tracks, loopback stand-ins of the lyrics service and the
# VRChat API, and a VRChat log that the walk appends to. Every section starts from the same prepared
# settings file and peers, so the sections run side by side as tests of their own. A section drives
# the window with xdotool and checks what the user would see (the texts on screen) or what VRChat
# would get; every step leaves a screenshot in build/screenshots/walk/SECTION/. At the end the window
# is closed: the program must end with 0 (the time it took is printed), and the settings file must
# hold every change the section made.
#   walk.sh PROGRAM SCREENSHOT_FOLDER [SECTION ...]   (no section: each in turn, each in a run of its own)
here=$(realpath "$(dirname "$0")")
if [ $# -ne 3 ]; then
  sections=("${@:3}")
  if [ ${#sections[@]} -eq 0 ]; then
    for file in "$here"/walk/*.sh; do sections+=("$(basename "$file" .sh)"); done
  fi
  for section in "${sections[@]}"; do
    bash "$0" "$1" "${2:-build/screenshots/window}" "$section" || exit
  done
  exit 0
fi
program=$(realpath "$1")
section=$3
shots=$(realpath -m "$(dirname "$(realpath -m "$2")")/walk/$section")
source "$here/lib.sh"
[ -f "$here/walk/$section.sh" ] || fail "no walk section \"$section\""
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
for _ in $(seq 300); do [ "$(player status)" = Playing ] && break; sleep 0.1; done
[ "$(player status)" = Playing ] || fail "mpv is not playing"
# expect_player VALUE WHAT: waits until `playerctl WHAT` (status, or metadata title) says VALUE.
expect_player() {
  local value=$1; shift
  for _ in $(seq 100); do [ "$(player "$@")" = "$value" ] && return 0; sleep 0.1; done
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

# step NAME: a screenshot of the window as it is now, numbered in walk order: after the fades of the
# last input (0.3 s) and once a frame drawn after it is on the screen (the text map is written as a
# frame is built, before it is shown).
step_count=0
step() {
  step_count=$((step_count + 1))
  sleep 0.3
  wait_frames 3
  import -window root -crop 1340x880+0+0 +repage "$shots/$(printf '%02d' "$step_count")-$1.png"
}

# chord MODIFIER KEY: KEY pressed while MODIFIER is held, each event seen by a frame before the next,
# as a hand does it, with real (XTEST) key events: GLFW drops a key press sent to the window
# (XSendEvent, time 0) once that key has had a real press.
chord() {
  xdotool keydown "$1"
  wait_frames
  xdotool keydown "$2"
  wait_frames
  xdotool keyup "$2"
  wait_frames
  xdotool keyup "$1"
  wait_frames
}
# ctrl_key KEY: KEY with Ctrl held around it (select all in an edit, and the like).
ctrl_key() { chord ctrl "$1"; }

# go_page N TEXT: Ctrl+N as one quick chord (all four key events at once, from the server's own
# keyboard into the focused window), then waits until TEXT is on screen and the page's entrance (a
# slide) has brought it to rest. A chord left unanswered for 10 s is pressed again (and said so): the
# walk is about the page, window.page_chords counts the chords that go missing.
go_page() {
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$window"
    xdotool key "ctrl+$1"
    for _ in $(seq 100); do [ -n "$(text_box "$2")" ] && break 2; sleep 0.1; done
    echo "walk: Ctrl+$1 left the page as it was for 10 s; pressed again"
  done
  wait_still "$2"
}

# click_from WORDS DX DY: a click DX, DY away from the top left corner of the text; for a control
# without a text of its own, at a distance from a text beside it measured once on a screenshot.
click_from() {
  local left top
  wait_text "$1"
  read -r left top _ <<<"$(text_box "$1")"
  click $((left + $2)) $((top + $3))
}
# type_into [TEXT]: the text of the edit that has the keyboard replaced by TEXT (emptied without one),
# returning once the window has taken every key.
type_into() {
  chord ctrl a
  xdotool key BackSpace
  wait_frames
  [ -z "${1:-}" ] || type_text "$1"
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
  for _ in $(seq 300); do [ "$(setting "$filter")" = "$value" ] && return 0; sleep 0.1; done
  fail "the settings file says $filter = $(setting "$filter"), not $value"
}



# scroll_into_view WORDS [N]: turns the mouse wheel over the page (at its left margin, where no control
# takes the wheel) until the text lies inside the window, so that a click on it lands on its control.
scroll_into_view() {
  local box top height button
  for _ in $(seq 40); do
    wait_text "$1" 5 "${2:-1}"
    box=$(text_box "$1" "${2:-1}")
    read -r _ top _ height <<<"$box"
    if [ $((top + height)) -gt 840 ]; then button=5; elif [ "$top" -lt 90 ]; then button=4; else return 0; fi
    xdotool mousemove --window "$window" 272 470 click "$button"
    wait_frames
  done
  fail "\"$1\" never scrolled into the window"
}

# chatbox_texts: the chatbox texts that VRChat got since the last mark_dump, one a line, with "¶"
# between the lines of a text (oscdump prints a text's line breaks as they are, so there one text spans
# several lines, of which only the first starts with a time stamp).
chatbox_texts() {
  tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | awk '
    function flush() { if (inside) { sub(/" #[TF] #[TF]$/, "", text); print text } inside = 0 }
    /^[0-9a-f]+\.[0-9a-f]+ \// { flush(); if ($2 == "/chatbox/input") { inside = 1; text = $0; sub(/^[^"]*"/, "", text) } next }
    inside { text = text "¶" $0 }
    END { flush() }'
}
# expect_chatbox PATTERN [SECONDS]: waits until a chatbox text since the last mark_dump matches PATTERN
# (grep -P on the whole text: ^ and $ are its start and end, "¶" separates its lines). A pattern that
# rules a line out, such as '^(?!.*♪)', proves a change once every text before it had that line.
expect_chatbox() {
  local seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    chatbox_texts | LC_ALL=C.UTF-8 grep -aqP -- "$1" && return 0
    sleep 0.1
  done
  fail "no chatbox text matching: $1 (the last: $(chatbox_texts | tail -n 1))"
}

# box_colour "LEFT TOP WIDTH HEIGHT": the brightest colour in that part of the window now, as "R G B";
# on a dark card, in the box of a text, that is the colour of its glyphs.
box_colour() {
  local left top width height
  read -r left top width height <<<"$1"
  import -window root -crop "${width}x${height}+${left}+${top}" +repage png:- | convert png:- -depth 8 txt:- |
    awk 'match($0, /\([0-9]+,[0-9]+,[0-9]+/) {
        split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
        if (c[1] + c[2] + c[3] > best) { best = c[1] + c[2] + c[3]; colour = c[1] " " c[2] " " c[3] }
      } END { print colour }'
}
# expect_tint WHAT TINT COMMAND [ARG...]: waits until the glyphs in the box that COMMAND prints ("left
# top width height") are drawn amber (far more red than blue) or grey (red and blue alike). The text
# map is written before its frame reaches the screen, so a first look may still find the frame
# before; a failure names the colour seen last.
expect_tint() {
  local what=$1 tint=$2 box colour="" r g b
  shift 2
  for _ in $(seq 40); do
    box=$("$@")
    if [ -n "$box" ]; then
      colour=$(box_colour "$box")
      read -r r g b <<<"$colour"
      if [ "$tint" = amber ]; then [ $((r - b)) -gt 90 ] && return 0; else [ $((r - b)) -lt 30 ] && return 0; fi
    fi
    sleep 0.2
  done
  fail "$what is drawn in ${colour:-nothing seen}, not $tint"
}

# expect_paced_sends: in everything VRChat got so far, the chatbox texts came the configured interval
# (at least 1.5 s) apart, as oscdump's receive times show. The test message and the empty text that
# clears the bubble when sending stops are not paced and left aside; a section calls it when it has
# posted no quick message (those may go out a second after a text) and left the interval alone.
# The times are taken on receipt: a text that waited for oscdump to be scheduled on a busy machine
# seems to come late and the next one early (seen: 0.15 s). So no gap may be half a second shorter
# than the interval (an unpaced send comes within a 0.1 s cycle of the one before), and the middle
# gap, which such delays leave alone, must be the interval at least.
expect_paced_sends() {
  local interval sends shortest middle
  interval=$(awk -v i="$(setting '.interval_secs // 1.5')" 'BEGIN { print (i < 1.5 ? 1.5 : i) }')
  read -r sends shortest middle < <(perl -ne '
    next unless m{^([0-9a-f]+)\.([0-9a-f]+) /chatbox/input sT[TF] "(?!" #|Orvane Chatbox test ✓")};
    my $t = hex($1) + hex($2) / 4294967296;
    push @gaps, $t - $last if defined $last;
    $last = $t;
    $sends++;
    END {
      @gaps = sort { $a <=> $b } @gaps;
      printf "%d %.3f %.3f\n", $sends, $gaps[0] // 0, $gaps[int(@gaps / 2)] // 0;
    }' "$work/oscdump.log")
  echo "walk: $sends chatbox texts, gaps between them: shortest ${shortest} s, middle ${middle} s (interval ${interval} s)"
  [ "$sends" -ge 10 ] || fail "only $sends chatbox texts to measure the pacing on"
  awk -v g="$shortest" -v i="$interval" 'BEGIN { exit !(g >= i - 0.5) }' ||
    fail "two chatbox texts came ${shortest} s apart, under the ${interval} s interval"
  awk -v g="$middle" -v i="$interval" 'BEGIN { exit !(g >= i) }' ||
    fail "the chatbox texts came ${middle} s apart in the middle, under the ${interval} s interval"
}

# Sending on from the start: every section may check what reaches VRChat.
click_text "Start sending"
expect_dump ' /chatbox/input '
wait_text "Stop sending"

echo "walk: $section"
section_start=$SECONDS
# shellcheck disable=SC1090
source "$here/walk/$section.sh"
echo "walk: $section took $((SECONDS - section_start)) s"

# --- the clean exit --------------------------------------------------------------------------------
# How soon the program ends is measured and printed, not asserted: a busy machine makes it slow, and
# only a program that never ends (a worker holding it up) is a fault.
[ -n "${CLOSE_WINDOW:-}" ] || fail "CLOSE_WINDOW names no program that closes a window"
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
started=$(date +%s%N)
while kill -0 "$program_pid" 2>/dev/null; do
  [ $(($(date +%s%N) - started)) -lt 30000000000 ] || fail "the program still runs 30 s after its window was closed"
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
for filter in "${expected_filters[@]}"; do
  [ "$(setting "$filter")" = "${expected_values[$filter]}" ] ||
    fail "after the exit the settings file says $filter = $(setting "$filter"), not ${expected_values[$filter]}"
done
echo "walk: ${#expected_filters[@]} settings read back after the exit; $step_count screenshots in $shots"

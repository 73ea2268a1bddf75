# Shared steps of the real-window tests: a display of our own, the program with a private HOME,
# APPDATA and USERPROFILE and a settings file of the test's, oscdump standing in for VRChat, and
# xdotool input. Source it, then call start_display, start_vrchat_stand_in, start_program.
# A script that sources it runs again inside a session of its own (scripts/in-private-session): a
# network namespace with only loopback, so the program's fixed port 9001 and every peer's port belong
# to the test alone; a session bus, XDG_RUNTIME_DIR and HOME of its own with an unlocked keyring, so
# the desktop's media players and keyring are never touched; and the desktop's X socket folder out
# of reach. Its X server listens on an abstract socket of that namespace only. The desktop's own copy
# of the program neither breaks the test nor hears from it, and tests run side by side. Without user
# namespaces the test is skipped (exit 77).
set -euo pipefail
# The texts the scripts build and compare (printf's \u escapes, rev, ${#text}, grep) are UTF-8
# whatever locale the caller has, none included.
export LC_ALL=C.UTF-8
unset LANGUAGE

if [ "${ORVANE_PRIVATE_NETWORK:-}" != "$(readlink /proc/self/ns/net)" ] ||
  [ -z "${ORVANE_PRIVATE_SESSION:-}" ] || [ "$ORVANE_PRIVATE_SESSION" != "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/in-private-session" bash "$(realpath "$0")" "$@"
fi
# The session bus must be the session's own, never the one of the desktop this was started from.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "$DBUS_SESSION_BUS_ADDRESS" = "${ORVANE_CALLER_BUS:-}" ]; then
  echo "FAIL: the test's session uses the session bus it was started from (${DBUS_SESSION_BUS_ADDRESS:-none})" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && { echo "--- program output" >&2; cat "$work/program.log" >&2; }
  [ -f "$work/oscdump.log" ] && { echo "--- oscdump output" >&2; cat "$work/oscdump.log" >&2; }
  exit 1
}

# start_display [SIZE]: a display of our own (1400x940 unless SIZE says otherwise), reachable only in
# this namespace (scripts/private-display.sh). A server that ended is replaced by a new one.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private-display.sh"
xvfb_pid=""
display_size=1400x940
start_display() {
  display_size=${1:-$display_size}
  for _ in $(seq 3); do
    [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
    local started=0
    start_private_display "$work" "$display_size" || started=$?
    [ "$started" != 3 ] || fail "$(tail -n 1 "$work/xvfb.log")"
    pids+=("$xvfb_pid")
    # Mesa's software rasterizer starts a thread per core in every program: with several windows
    # under test at once that is many times more threads than cores. Two each, the two processors
    # the test suite counts for a window test, so that windows side by side do not starve each other.
    export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
    display_reachable && return 0
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}
display_reachable() {
  [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1
}
# ensure_display: the display as it is while it answers, else a new one of the same size.
ensure_display() {
  display_reachable || start_display
}

# A UDP port that no socket on this machine holds (the IPv4 table lists local ports in hex).
free_udp_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    grep -qi ":$(printf '%04X' "$port") " /proc/net/udp /proc/net/udp6 2>/dev/null || break
  done
  echo "$port"
}

# udp_bound PORT: whether a socket holds the UDP port on 127.0.0.1 or on every address.
udp_bound() {
  grep -qiE "^ *[0-9]+: (0100007F|00000000):$(printf '%04X' "$1") " /proc/net/udp 2>/dev/null
}

# oscdump on a free port, waited for until it holds the port; its lines go to $work/oscdump.log. Sets
# VRCHAT_PORT.
start_vrchat_stand_in() {
  VRCHAT_PORT=$(free_udp_port)
  stdbuf -oL oscdump -L "$VRCHAT_PORT" >"$work/oscdump.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do udp_bound "$VRCHAT_PORT" && return 0; sleep 0.1; done
  fail "oscdump never took UDP port $VRCHAT_PORT"
}

# The subtitle of each start page (ORVANE_PAGE), the text a test waits for to know the page is drawn.
declare -A page_subtitles=(
  [home]="What you're playing and what your chatbox says."
  [lyrics]="Live, time-synced lyrics for the song you're listening to."
  [modules]="Switch modules on, and drag them into the order you want."
  [messages]="The status lines your chatbox rotates through."
  [avatars]="Click an avatar to open it on vrchat.com, then wear it from there."
  [avatar]="Make your avatar tiny or huge, from 1 cm to 100 m."
  [settings]="Connection and appearance."
)

# window_of PID [TITLE]: the id of the window that the program with that process id shows (titled
# "Orvane Chatbox" unless TITLE says otherwise); nothing while it shows none. A window is always found
# by its program, never by its title alone.
window_of() {
  xdotool search --all --pid "$1" --name "^${2:-Orvane Chatbox}\$" 2>/dev/null | head -n 1 || true
}

# start_program PROGRAM SETTINGS_JSON [PAGE]: the real window with these settings (none written when
# empty) on PAGE, its HOME $program_home ($work/home unless set), returning once the page's subtitle
# has come to rest after the page's entrance. A program that lost its display is started again on a
# new one. An xdg-open that only notes what it was asked to open (in $work/opened) comes first on
# PATH, so a stray click never starts a real browser. Sets program_pid and window.
start_program() {
  local program=$1 settings=$2 page=${3:-}
  home=${program_home:-$work/home}
  mkdir -p "$home/appdata/OrvaneChatbox" "$home/profile" "$work/bin"
  [ -z "$settings" ] || printf '%s\n' "$settings" >"$home/appdata/OrvaneChatbox/config-v3.json"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  window=""
  for _ in $(seq 3); do
    ensure_display
    rm -f "$work/textmap.txt" "$work/textmap.txt.frame"
    env HOME="$home" APPDATA="$home/appdata" USERPROFILE="$home/profile" XDG_CONFIG_HOME="$home/.config" \
      PATH="$work/bin:$PATH" ORVANE_PAGE="$page" ORVANE_TEXT_MAP="$work/textmap.txt" \
      "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    # A loaded machine may take many seconds to start it: it is waited for while it runs, up to a minute.
    for _ in $(seq 600); do
      kill -0 "$program_pid" 2>/dev/null || break
      window=$(window_of "$program_pid")
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] && break
    grep -q 'Failed to open display' "$work/program.log" || break  # only a lost display is tried again
    start_display
  done
  [ -n "$window" ] || fail "no window (the program ended at start, or never showed one)"
  wait_still "${page_subtitles[${page:-home}]}" 30
}

# frame_count: the number of the frames the program has drawn (0 before the first). The program writes
# it with the number of that frame's transitions still under way (fades, slides, animated switches).
frame_count() {
  local n
  read -r n _ 2>/dev/null <"${text_map_file:-$work/textmap.txt}.frame" || true
  echo "${n:-0}"
}
# wait_settled [SECONDS]: waits until the program has drawn a frame with no transition under way (the
# page's entrance, the cards' fade-ins and every hover fade over) and then one more, so that the
# settled frame is the one on the screen; else fails.
wait_settled() {
  local n=0 moving=1 deadline=$((SECONDS + ${1:-30}))
  while [ "$SECONDS" -le "$deadline" ]; do
    read -r n moving 2>/dev/null <"${text_map_file:-$work/textmap.txt}.frame" || true
    if [ "${moving:-1}" = 0 ]; then
      wait_frames 1
      return 0
    fi
    sleep 0.05
  done
  fail "the window never stood still (frame ${n:-0}, ${moving:-?} transitions under way)"
}
# wait_frames [N]: waits until the program has drawn N frames (2 unless given) after this call, so
# that input sent before the call has been seen: the frame being drawn at the call may have read its
# input before that input came, the one after it has not. The wait is for frames, not for time: a
# busy machine draws few frames a second.
wait_frames() {
  local until=$(($(frame_count) + ${1:-2}))
  for _ in $(seq 1200); do
    [ "$(frame_count)" -ge "$until" ] && return 0
    kill -0 "${program_pid:-}" 2>/dev/null || fail "the program ended while a frame was awaited"
    sleep 0.05
  done
  fail "the program drew no frame for 60 s (frame $(frame_count), awaited $until)"
}

# vrchat_settings [FIELDS]: settings that send to the oscdump of start_vrchat_stand_in every 1.5 s,
# without the song, progress and lyric lines, with these settings besides (JSON members, one per line).
vrchat_settings() {
  local fields=${1:-}
  echo "{
  \"ip\": \"127.0.0.1\",
  \"port\": $VRCHAT_PORT,
  \"interval_secs\": 1.5,
  \"show_music\": false,
  \"show_progress\": false,
  \"show_lyrics\": false${fields:+,
$fields}
}"
}

# start_against_vrchat PROGRAM [FIELDS]: a display, oscdump standing in for VRChat, and the program
# with vrchat_settings FIELDS.
start_against_vrchat() {
  start_display
  start_vrchat_stand_in
  start_program "$1" "$(vrchat_settings "${2:-}")"
}

# start_copy LOG TEXT_MAP: another start of the program with the settings folder and HOME of
# start_program, in the background, its output in LOG and its text map in TEXT_MAP; sets copy_pid.
start_copy() {
  local home=${program_home:-$work/home}
  env HOME="$home" APPDATA="$home/appdata" USERPROFILE="$home/profile" XDG_CONFIG_HOME="$home/.config" \
    PATH="$work/bin:$PATH" ORVANE_TEXT_MAP="$2" "$program" >"$1" 2>&1 &
  copy_pid=$!
  pids+=("$copy_pid")
}

# ended PID: the process has ended: reaped, or a zombie. Its state is read once: bash reaps its
# children whenever it likes, so a process seen as a zombie may be gone at the next look.
ended() {
  local state
  state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null || true)
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

# resize_window WIDTH HEIGHT WORDS: the window made that size, waited for until the text WORDS (one that
# the new size moves) has moved and come to rest: the text map may still be the last one drawn at the
# old size.
resize_window() {
  local before
  wait_still "$3"
  before=$(text_box "$3")
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 300); do [ "$(text_box "$3")" != "$before" ] && break; sleep 0.1; done
  [ "$(text_box "$3")" != "$before" ] || fail "\"$3\" stays at $before in the window made $1 x $2"
  wait_still "$3"
}

# click X Y: a click at window coordinates: the pointer moves there, is pressed and let go, each step
# seen by a frame of the program's before the next (a press must find the control under the pointer
# hovered, and a press and its release in one frame may be taken as no click).
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  wait_frames
  xdotool mousedown 1
  wait_frames
  xdotool mouseup 1
  wait_frames
}

# drag_along X Y DX...: a drag along the row Y (window coordinates), pressed at X plus the first DX,
# moved through the others and let go at the last; the press, each move and the release seen by
# frames of the program's before the next.
drag_along() {
  local x=$1 y=$2 dx=$3
  shift 3
  xdotool mousemove --window "$window" $((x + dx)) "$y"
  wait_frames
  xdotool mousedown 1
  wait_frames
  for dx in "$@"; do
    xdotool mousemove --window "$window" $((x + dx)) "$y"
    wait_frames
  done
  xdotool mouseup 1
  wait_frames
}

# type_text TEXT: TEXT typed into whatever has the keyboard, returning once the window has taken every
# key: it takes about one typed character a frame, so it is given two frames for each and two more.
# Characters beyond ASCII are first put on keys of their own (BIND_KEYS), which xdotool then presses.
type_text() {
  if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then
    [ -n "${BIND_KEYS:-}" ] || fail "BIND_KEYS names no program that puts characters on keys"
    "$BIND_KEYS" "$1" || fail "the characters of \"$1\" could not be put on keys"
  fi
  xdotool type --delay 30 "$1"
  wait_frames $((2 * ${#1} + 2))
}

# wait_file_line FILE PATTERN [SECONDS]: waits until FILE holds a line matching PATTERN (grep -E);
# false when it never does.
wait_file_line() {
  local file=$1 pattern=$2 seconds=${3:-30}
  for _ in $(seq $((seconds * 10))); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# wait_for_line PATTERN [SECONDS]: waits until oscdump printed a line matching PATTERN.
wait_for_line() {
  wait_file_line "$work/oscdump.log" "$1" "${2:-30}" || fail "VRChat never got: $1"
}

# expect_opened PATTERN: waits until a web page matching PATTERN (grep -E) was asked to be opened.
expect_opened() {
  for _ in $(seq 300); do grep -qE "$1" "$work/opened" 2>/dev/null && return 0; sleep 0.1; done
  fail "no web page matching $1 was opened (opened: $(cat "$work/opened" 2>/dev/null))"
}

# glyph HEX: the UTF-8 bytes of an icon's code point (U+0800..U+FFFF), whatever the locale, to find
# icons in the text map.
glyph() {
  local c=$((16#$1))
  # shellcheck disable=SC2059
  printf "\\x$(printf %x $((0xE0 | c >> 12)))\\x$(printf %x $((0x80 | (c >> 6 & 0x3F))))\\x$(printf %x $((0x80 | (c & 0x3F))))"
}

# screenshot NAME: the window's part of the screen, kept under build/screenshots/window.
screenshot() {
  mkdir -p "$shots"
  import -window root -crop 1340x880+0+0 +repage "$shots/$1.png"
}

# The texts on screen, as the program writes them (ORVANE_TEXT_MAP): "left top width height<TAB>text".
# A text matches when it equals WORDS after its leading and trailing blanks (the gap after an icon)
# are left off.
# text_box WORDS [N]: "left top width height" of the Nth match (1 unless given); nothing when absent.
# It reads $text_map_file when set (as frame_count and wait_settled read its frame file): another
# copy's map, or a copy of one frame's map for a caller that reads that frame again.
text_box() {
  local words=$1 n=${2:-1} map=${text_map_file:-$work/textmap.txt}
  [ -f "$map" ] || return 0
  awk -F'\t' -v w="$words" -v n="$n" '{ t = $2; sub(/^[ \t]+/, "", t); sub(/[ \t]+$/, "", t) }
    t == w && ++seen == n { print $1; exit }' "$map"
}
# wait_text WORDS [SECONDS] [N]: waits until the text is on screen, else fails.
wait_text() {
  local words=$1 seconds=${2:-30} n=${3:-1}
  for _ in $(seq $((seconds * 10))); do
    [ -n "$(text_box "$words" "$n")" ] && return 0
    sleep 0.1
  done
  fail "never on screen: \"$words\""
}
# wait_no_text WORDS [SECONDS]: waits until the text is gone, else fails.
wait_no_text() {
  local words=$1 seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    [ -z "$(text_box "$words")" ] && return 0
    sleep 0.1
  done
  fail "still on screen: \"$words\""
}
# wait_still WORDS [SECONDS] [N]: waits until the text is on screen and has stayed put over three
# frames and a quarter of a second (a page slides in as it opens, cards move as others grow), else
# fails. Frames as well as time: on a busy machine a quarter of a second may pass without a frame.
wait_still() {
  local words=$1 seconds=${2:-30} n=${3:-1} before="" now="" since_frame=0 since_ms=0
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -le "$deadline" ]; do
    now=$(text_box "$words" "$n")
    if [ -z "$now" ] || [ "$now" != "$before" ]; then
      before=$now
      since_frame=$(frame_count)
      since_ms=$(date +%s%3N)
    elif [ "$(frame_count)" -ge $((since_frame + 3)) ] && [ $(($(date +%s%3N) - since_ms)) -ge 250 ]; then
      return 0
    fi
    sleep 0.05
  done
  fail "never on screen and still: \"$words\" (last at: ${now:-nowhere})"
}
# drawn_form WORDS [N]: the form in which the Nth text that matches WORDS is drawn (right-to-left
# words in visual order, Arabic letters joined), as the text map gives it beside the text; the text
# itself when it is drawn as it is; nothing when it is not on screen.
drawn_form() {
  [ -f "$work/textmap.txt" ] || return 0
  awk -F'\t' -v w="$1" -v n="${2:-1}" '{ t = $2; sub(/^[ \t]+/, "", t); sub(/[ \t]+$/, "", t) }
    t == w && ++seen == n { print (NF >= 3 ? $3 : $2); exit }' "$work/textmap.txt"
}
# text_centre WORDS [N] [DX] [DY]: the middle of the text (moved by DX, DY) once it is at rest (a
# control that still slides in would move away from under a click), as "x y".
text_centre() {
  local box
  wait_still "$1" 30 "${2:-1}"
  box=$(text_box "$1" "${2:-1}")
  awk -v b="$box" -v dx="${3:-0}" -v dy="${4:-0}" \
    'BEGIN { split(b, a, " "); printf "%d %d\n", a[1] + a[3] / 2 + dx, a[2] + a[4] / 2 + dy }'
}
# click_text WORDS [N] [DX] [DY]: a click on the text (or DX, DY away from its middle).
click_text() {
  # shellcheck disable=SC2046
  click $(text_centre "$@")
}

# edit_message_end N: the keyboard in the edit of status message N on the Messages page, the cursor at
# its end. The edit lies right of the row's number on the card's left, its middle 6 px below the
# number's top; a click past its text and End put the cursor at the end.
edit_message_end() {
  local box="" left top
  for _ in $(seq 300); do
    box=$(awk -F'\t' -v n="$1" '{ split($1, b, " ") } $2 == n && b[1] > 260 && b[1] < 330 { print $1; exit }' \
      "$work/textmap.txt" 2>/dev/null || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no row of message $1 on the Messages page"
  read -r left top _ <<<"$box"
  click $((left + 300)) $((top + 6))
  xdotool key End
  wait_frames
}

# expect_dump PATTERN [SECONDS]: waits for a datagram matching PATTERN (grep -P) that oscdump printed
# after the last mark_dump; oscdump writes each message as its time stamp, the address, the type tags
# and the arguments.
dump_mark=0
mark_dump() { dump_mark=$(wc -l <"$work/oscdump.log"); }
expect_dump() {
  local seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | grep -aqP "$1" && return 0
    sleep 0.1
  done
  fail "no datagram matching: $1"
}

#!/usr/bin/env bash
# The quick actions in the real window under Xvfb, with oscdump standing in for VRChat: a typed quick
# message reaches /chatbox/input trimmed, a chip posts its text, "Invisible chatbox" adds the invisible
# tail, and /chatbox/typing follows typing in the edit. Screenshots go to the output folder.
#   quick_actions.sh PROGRAM OUTPUT_FOLDER
set -euo pipefail
program=$(realpath "$1")
out=${2:-screenshots}
mkdir -p "$out"
out=$(realpath "$out")

work=$(mktemp -d)
xvfb_pid="" app_pid="" dump_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$dump_pid" ] && kill "$dump_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "quick_actions_window: $*" >&2
  echo "--- oscdump:" >&2
  cat -v "$work/dump.log" >&2 || true
  echo "--- program:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
}

Xvfb -displayfd 9 -noreset -screen 0 1400x940x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1

# VRChat: oscdump on a port the system picks (asked for by binding port 0 and letting go).
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
oscdump -L "$port" >"$work/dump.log" 2>&1 &
dump_pid=$!

home="$work/home"
mkdir -p "$home/appdata/OrvaneChatbox" "$home/profile"
cat >"$home/appdata/OrvaneChatbox/config-v3.json" <<EOF
{
  "ip": "127.0.0.1",
  "port": $port,
  "interval_secs": 1.5,
  "typing_indicator": true,
  "show_music": false,
  "show_progress": false,
  "show_lyrics": false,
  "quick_hold_secs": 30.0
}
EOF
env HOME="$home" APPDATA="$home/appdata" USERPROFILE="$home/profile" XDG_CONFIG_HOME="$home/.config" \
  "$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  window=$(xdotool search --name '^Orvane Chatbox$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the window did not open"
sleep 1.5

shot() { import -window root -crop 1340x880+0+0 +repage "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
# Waits up to 6 s for a line of the dump that matches the pattern (grep -P); oscdump writes each
# message as its time stamp, the address, the type tags and the arguments.
expect_dump() {
  for _ in $(seq 60); do
    grep -aqP "$1" "$work/dump.log" && return 0
    sleep 0.1
  done
  fail "no datagram matching: $1"
}

# Where the controls sit in the 1340 x 880 window (the right-hand column starts at x 980).
send_toggle=(118 758)
quick_edit=(1100 612)
chip_brb=(1016 651)
invisible_switch=(1281 525)

click "${send_toggle[@]}"
expect_dump ' /chatbox/input '

# Typing turns the indicator on; Enter posts the trimmed text and turns it off.
click "${quick_edit[@]}"
xdotool type --delay 30 '  hello there  '
expect_dump ' /chatbox/typing T #T'
sleep 0.5
shot quick-typing
xdotool key Return
expect_dump ' /chatbox/input sTF "hello there" #T #F'
expect_dump ' /chatbox/typing F #F'
sleep 0.5
shot quick-banner

# A chip posts its own text.
click "${chip_brb[@]}"
expect_dump ' /chatbox/input sTF "brb" #T #F'

# The invisible bubble: the text ends in the two invisible characters.
click "${invisible_switch[@]}"
expect_dump ' /chatbox/input sTF "brb\x03\x1f" #T #F'
sleep 0.5
shot quick-invisible
echo "quick_actions_window: all datagrams seen; screenshots in $out"

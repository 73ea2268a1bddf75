# Shared steps of the real-window tests: a display of our own, the program with a private HOME,
# APPDATA and USERPROFILE and a settings file of the test's, oscdump standing in for VRChat, and
# xdotool input. Source it, then call start_display, start_vrchat_stand_in, start_program.
set -euo pipefail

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

start_display() {
  Xvfb -displayfd 9 -noreset -screen 0 1400x940x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  export LIBGL_ALWAYS_SOFTWARE=1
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

# oscdump on a free port; its lines go to $work/oscdump.log. Sets VRCHAT_PORT.
start_vrchat_stand_in() {
  VRCHAT_PORT=$(free_udp_port)
  stdbuf -oL oscdump -L "$VRCHAT_PORT" >"$work/oscdump.log" 2>&1 &
  pids+=($!)
  sleep 0.3
}

# start_program PROGRAM SETTINGS_JSON [PAGE]: the real window with these settings on PAGE.
start_program() {
  local program=$1 settings=$2 page=${3:-}
  home="$work/home"
  mkdir -p "$home/appdata/OrvaneChatbox" "$home/profile"
  printf '%s\n' "$settings" >"$home/appdata/OrvaneChatbox/config-v3.json"
  env HOME="$home" APPDATA="$home/appdata" USERPROFILE="$home/profile" XDG_CONFIG_HOME="$home/.config" \
    ORVANE_PAGE="$page" "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended at start"
    if xwininfo -root -tree 2>/dev/null | grep -q '"Orvane Chatbox"'; then break; fi
    sleep 0.1
  done
  window=$(xdotool search --name '^Orvane Chatbox$' | head -n 1)
  [ -n "$window" ] || fail "no window"
  sleep 1.5  # the first frames and the page's fade-in
}

# click X Y: a click at window coordinates, held long enough for a frame to see the press.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}

# wait_for_line PATTERN [SECONDS]: waits until oscdump printed a line matching PATTERN.
wait_for_line() {
  local pattern=$1 seconds=${2:-5}
  for _ in $(seq $((seconds * 10))); do
    grep -qE "$pattern" "$work/oscdump.log" && return 0
    sleep 0.1
  done
  fail "VRChat never got: $pattern"
}

# screenshot NAME: the window's part of the screen, kept under build/screenshots/window.
screenshot() {
  mkdir -p "$shots"
  import -window root -crop 1340x880+0+0 +repage "$shots/$1.png"
}

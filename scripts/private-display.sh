# Sourced by the scripts and tests that run the real window (not run by itself).
# start_private_display FOLDER [SIZE]: an Xvfb of our own (1400x940 unless SIZE says otherwise) on the
# first display number free in this network namespace, listening on its abstract socket alone: no
# socket file in /tmp/.X11-unix (which the desktop's X servers share), no lock file, no TCP port, so
# nothing outside the namespace can reach it and it can stand for no other display. Exports DISPLAY
# and LIBGL_ALWAYS_SOFTWARE and sets xvfb_pid; false when it did not start (FOLDER/xvfb.log says why),
# and 3 when the server made a socket or lock file after all: it is then stopped, and the last line of
# FOLDER/xvfb.log names the file. Run it inside scripts/in-private-network (or in-private-session),
# where /tmp/.X11-unix is covered too.
start_private_display() {
  local folder=$1 size=${2:-1400x940}
  : >"$folder/display"
  Xvfb -displayfd 9 -noreset -nolock -nolisten unix -nolisten tcp -screen 0 "${size}x24" \
    9>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || return 1
  # A socket file in the covered folder is the server's own; a lock file in /tmp may be a desktop
  # server's of the same number, and is the server's own only when it holds the server's id.
  local number made=""
  number=$(head -n 1 "$folder/display")
  [ ! -e "/tmp/.X11-unix/X$number" ] || made=/tmp/.X11-unix/X$number
  [ "$(tr -d ' ' <"/tmp/.X$number-lock" 2>/dev/null)" != "$xvfb_pid" ] || made=/tmp/.X$number-lock
  if [ -n "$made" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    echo "the X server made $made: it must listen on its abstract socket alone" >>"$folder/xvfb.log"
    return 3
  fi
  export DISPLAY=":$number"
  export LIBGL_ALWAYS_SOFTWARE=1
}

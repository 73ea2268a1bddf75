#!/usr/bin/env bash
# Starting the program while a copy runs with the same settings folder. The second start leaves the
# running copy alone: it writes nothing to the settings folder, asks no keyring, binds no port and
# ends with status 0, after asking the running copy to come to the front, which it does from
# minimised under a window manager. The first copy's saved changes survive the second start and its
# own end. Where the running copy cannot be reached (the lock held by a process of another program),
# the second start says "Orvane Chatbox is already running." in a small window until it is closed, or
# until the lock comes free: the program then runs in its place. A copy killed with -9 leaves no lock
# behind: the next start runs.
#   second_start.sh PROGRAM SCREENSHOT_FOLDER
program=$1
shots=$2
source "$(dirname "$0")/lib.sh"
[ -n "${CLOSE_WINDOW:-}" ] || fail "CLOSE_WINDOW names no program that closes a window"
[ -n "${COOKIE_KEY_TOOL:-}" ] || fail "COOKIE_KEY_TOOL names no program that reads the keyring's key"

home=$work/home
folder=$home/appdata/OrvaneChatbox
settings_file=$folder/config-v3.json
mkdir -p "$folder" "$home/profile" "$shots"

# --- helpers of this test ------------------------------------------------------------------------------
# wait_until SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds; false when it never does.
wait_until() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
has_window() { [ -n "$(window_of "$1")" ]; }
# expect_exit PID SECONDS WHAT: the process ends within SECONDS with status 0.
expect_exit() {
  wait_until "$2" ended "$1" || fail "$3 still runs after $2 s"
  local status=0
  wait "$1" || status=$?
  [ "$status" = 0 ] || fail "$3 ended with status $status"
}
# folder_state: every file of the settings folder with its size, time and contents' sum.
folder_state() {
  find "$folder" -printf '%P %s %T@\n' | sort
  find "$folder" -type f -exec md5sum {} + | sort
}
# wm_state WINDOW: Normal or Iconic, as the window manager keeps it.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'; }
is_state() { [ "$(wm_state "$1")" = "$2" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
setting() { jq -r ".$1" "$settings_file" 2>/dev/null; }
has_setting() { [ "$(setting "$1")" = "$2" ]; }
# toggle WORDS: the switch at the right end of a Settings row.
toggle() {
  local left top height
  wait_still "$1"
  read -r left top _ height <<<"$(text_box "$1")"
  click $((left + 622)) $((top + height / 2 + 6))
}

start_display

# --- the running copy cannot be reached: the message ----------------------------------------------------
# A shell that becomes `sleep` holds the folder's lock as the program does (flock), and writes no id
# into the file.
( flock 9 && exec sleep 600 ) 9>"$folder/running.lock" &
holder_pid=$!
pids+=("$holder_pid")
wait_until 10 bash -c "! flock -n '$folder/running.lock' true" || fail "flock never took the folder's lock"
before=$(folder_state)
start_copy "$work/message.log" "$work/textmap.txt"
message_pid=$copy_pid
program_pid=$message_pid  # the program whose frames the input steps of lib.sh wait for
wait_until 30 has_window "$message_pid" || fail "no message window; its output: $(cat "$work/message.log")"
window=$(window_of "$message_pid")
wait_still "Orvane Chatbox is already running."
import -window "$window" "$shots/second_start_message.png"
# While it shows, it holds nothing of the running copy's: no listener port, no file.
! udp_bound 9001 || fail "the second start bound UDP port 9001"
[ "$(folder_state)" = "$before" ] || fail "the second start changed the settings folder"
kill -0 "$message_pid" 2>/dev/null || fail "the message window's program ended before its window was closed"
# The click ends the program: no frame follows its release.
# shellcheck disable=SC2046
xdotool mousemove --window "$window" $(text_centre "Close")
wait_frames
xdotool mousedown 1
wait_frames
xdotool mouseup 1
expect_exit "$message_pid" 20 "the second start after its message was closed"
[ "$(folder_state)" = "$before" ] || fail "the second start changed the settings folder"
grep -q "Orvane Chatbox is already running." "$work/message.log" || fail "the second start said nothing on its error stream"
kill "$holder_pid"
wait_until 10 flock -n "$folder/running.lock" true || fail "the folder's lock stays held after its holder ended"
echo "second start: a copy that cannot be reached is named in a small window, closed with status 0"

# --- the lock comes free while the message shows: the start runs after all -----------------------------
( flock 9 && exec sleep 600 ) 9>"$folder/running.lock" &
holder_pid=$!
pids+=("$holder_pid")
wait_until 10 bash -c "! flock -n '$folder/running.lock' true" || fail "flock never took the folder's lock"
start_copy "$work/freed.log" "$work/textmap.txt"
program_pid=$copy_pid
wait_until 30 has_window "$program_pid" || fail "no message window; its output: $(cat "$work/freed.log")"
wait_still "Orvane Chatbox is already running."
kill "$holder_pid"
# The message goes by itself and the same process shows the program's window, on its Home page, and
# no other (the new window may have the message's id: the display gives ids to each connection anew).
wait_still "${page_subtitles[home]}" 60
windows=$(xdotool search --all --pid "$program_pid" --name '^Orvane Chatbox$' 2>/dev/null || true)
[ "$(wc -w <<<"$windows")" = 1 ] || fail "the process shows the windows $windows, not the program's alone"
window=$windows
width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
[ "${width:-0}" -ge 1000 ] || fail "the window left is $width wide: the message's, not the program's"
screenshot second_start_freed
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
expect_exit "$program_pid" 20 "the start that ran once the lock came free"
echo "second start: the message goes and the program runs when the lock comes free while it shows"

# --- the running copy is reached: it comes to the front, its saved change stays -------------------------
# A window manager, so that the window can be minimised and brought back.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_until 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
  fail "openbox did not start"
program_home=$home
start_program "$program" '{"notify_sound": true, "typing_indicator": true}' settings
first_pid=$program_pid
window=$(window_of "$first_pid")
[ -n "$window" ] || fail "the first copy's window is not found by its process id"
# The window manager gives a new window the focus; a click that came before would only focus it.
wait_until 10 is_active "$window" || fail "the first copy's window never became the active one"
toggle "Notification sound"
wait_until 10 has_setting notify_sound false || fail "the first copy did not save notify_sound false"
wait_until 10 "$COOKIE_KEY_TOOL" key >/dev/null || fail "the first copy made no key in the keyring"
key_before=$("$COOKIE_KEY_TOOL" key)

xdotool windowminimize "$window"
wait_until 10 is_state "$window" Iconic || fail "the first copy's window was not minimised (state $(wm_state "$window"))"
before=$(folder_state)
started=$(date +%s%N)
start_copy "$work/second.log" "$work/second-textmap.txt"
second_pid=$copy_pid
for _ in $(seq 200); do
  ended "$second_pid" && break
  ! has_window "$second_pid" || fail "the second start showed a window of its own"
  sleep 0.05
done
second_ended=$(date +%s%N)
expect_exit "$second_pid" 1 "the second start"
grep -q "already running" "$work/second.log" || fail "the second start said nothing: $(cat "$work/second.log")"
wait_until 10 is_state "$window" Normal || fail "the first copy's window stays $(wm_state "$window")"
wait_until 10 is_active "$window" || fail "the first copy's window was not made the active one"
front=$(date +%s%N)
echo "second start: ended $(((second_ended - started) / 1000000)) ms after it started (polled every 50 ms);" \
  "the first copy's window active after $(((front - started) / 1000000)) ms"
screenshot second_start_front
[ "$(folder_state)" = "$before" ] || fail "the second start changed the settings folder"
[ ! -e "$work/second-textmap.txt" ] || fail "the second start drew a frame"
[ "$("$COOKIE_KEY_TOOL" key)" = "$key_before" ] || fail "the keyring's key changed"
kill -0 "$first_pid" || fail "the first copy ended"

# The first copy goes on saving; its change stays through its end.
toggle "Typing indicator"
wait_until 10 has_setting typing_indicator false || fail "the first copy did not save typing_indicator false"
has_setting notify_sound false || fail "notify_sound is $(setting notify_sound) after the second start"
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
expect_exit "$first_pid" 20 "the first copy after its window closed"
has_setting notify_sound false || fail "notify_sound is $(setting notify_sound) after the first copy ended"
has_setting typing_indicator false || fail "typing_indicator is $(setting typing_indicator) after the first copy ended"
echo "second start: ended with status 0, the running copy came to the front, its changes stayed"

# --- a copy killed with -9 leaves no lock behind ----------------------------------------------------------
start_program "$program" "" settings
killed_pid=$program_pid
kill -KILL "$killed_pid"
wait_until 10 ended "$killed_pid" || fail "the copy killed with -9 still runs"
wait_until 10 bash -c "! xdotool search --all --pid $killed_pid --name '^Orvane Chatbox\$' >/dev/null 2>&1" ||
  fail "the window of the copy killed with -9 stays"
start_program "$program" "" settings
[ -n "$(window_of "$program_pid")" ] || fail "no window after a copy was killed with -9"
[ "$program_pid" != "$killed_pid" ] || fail "the same process"
has_setting notify_sound false || fail "notify_sound is $(setting notify_sound) after the restarts"
stop_program
echo "second start: a start after kill -9 runs"

# --- no lock at all: the window says that a second copy would go unseen ----------------------------------
# A settings folder below a file cannot be made, by root neither.
printf 'a file where a folder should be\n' >"$work/blocked"
env HOME="$home" APPDATA="$work/blocked/appdata" USERPROFILE="$home/profile" XDG_CONFIG_HOME="$home/.config" \
  PATH="$work/bin:$PATH" ORVANE_TEXT_MAP="$work/textmap.txt" "$program" >"$work/unlocked.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_until 60 has_window "$program_pid" || fail "no window without a lock; its output: $(cat "$work/unlocked.log")"
window=$(window_of "$program_pid")
wait_text "Can't lock the settings folder (Not a directory): starting the program again would run a second copy"
screenshot second_start_unlocked
grep -q "No lock on the settings folder, so a second copy would go unseen: .*Not a directory" "$work/unlocked.log" ||
  fail "nothing said on the error stream: $(cat "$work/unlocked.log")"
[ ! -e "$work/blocked/appdata" ] && [ "$(cat "$work/blocked")" = "a file where a folder should be" ] ||
  fail "something was made or written at the settings folder that cannot be"
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
expect_exit "$program_pid" 20 "the copy without a lock"
echo "second start: without any lock the window says that a second copy would go unseen"

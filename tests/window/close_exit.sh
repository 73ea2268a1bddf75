#!/usr/bin/env bash
# Closing the window, as a window manager's close button does, ends the program with status 0, and
# the letters typed into a status message just before the close, read by the program together with
# the close request, are in the settings file. While it runs, no thread of the program has a lowered
# priority: the last thread to end tears the whole process down, and one at the lowest priority
# kept the program alive for seconds after its window closed on a busy machine. The time from the
# close request to the end is printed (measured under load by scripts/measure-exit).
#   close_exit.sh PROGRAM SCREENSHOT_FOLDER
program=$1
shots=$2
source "$(dirname "$0")/lib.sh"
[ -n "${CLOSE_WINDOW:-}" ] || fail "CLOSE_WINDOW names no program that closes a window"

start_display
start_vrchat_stand_in
start_program "$program" "{\"ip\": \"127.0.0.1\", \"port\": $VRCHAT_PORT, \"messages\": [\"ab\"]}" messages
settings_file="$home/appdata/OrvaneChatbox/config-v3.json"

# Every thread's nice value (field 19 of its stat line) and scheduling policy (field 41); the fields
# are counted after the name in parentheses, which may hold blanks.
lowered=""
for task in /proc/"$program_pid"/task/*; do
  read -r nice policy < <(sed 's/^.*) //' "$task/stat" | awk '{ print $17, $39 }') || continue
  [ "$nice" = 0 ] && [ "$policy" = 0 ] || lowered+=" $(cat "$task/comm") (nice $nice, policy $policy)"
done
[ -z "$lowered" ] || fail "threads with a lowered priority:$lowered"

edit_message_end 1

# The letters and the close request wait together while the program is stopped, so that it reads
# them in one go, as when a user types and presses Alt+F4 at once on a busy machine.
kill -STOP "$program_pid"
xdotool type --delay 20 'yz'
"$CLOSE_WINDOW" "$window" || { kill -CONT "$program_pid"; fail "the window did not take the close request"; }
started=$(date +%s%N)
kill -CONT "$program_pid"
( sleep 20 && kill -KILL "$program_pid" ) >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$program_pid" || status=$?
ended=$(date +%s%N)
kill "$watchdog" 2>/dev/null || true
echo "close exit: the program ended with $status, $(((ended - started) / 1000000)) ms after it went on"
[ "$status" -eq 0 ] || fail "the program ended with $status (137: still running 20 s after the close)"
saved=$(jq -c .messages "$settings_file" 2>/dev/null || true)
[ "$saved" = '["abyz"]' ] || fail "the settings file holds the messages $saved, not [\"abyz\"]"
echo "close exit: the letters typed with the close are saved"

#!/usr/bin/env bash
# Closing the window and starting the program again at once, as a relaunch or a quick second click on
# the launcher does. The copy that was closed takes a moment to end after the close request; a start
# that comes meanwhile finds the lock still held and asks that copy to come forward, but a closing
# copy never answers, and the start runs itself once the lock is free. So the program always runs
# afterwards, with a window. Each try starts the program again 0 to 100 ms after the close request
# (CLOSE_THEN_START_TRIES tries, spread evenly over that span; 6 unless set). On an idle machine the
# closed copy is often gone before the start looks, so every second try holds it stopped from before
# the close until 0.3 s after the start: the start then surely finds it still there
# (CLOSE_THEN_START_HOLD=never: no try holds it, as when a user closes and starts).
#   close_then_start.sh PROGRAM SCREENSHOT_FOLDER
program=$1
shots=$2
source "$(dirname "$0")/lib.sh"
[ -n "${CLOSE_WINDOW:-}" ] || fail "CLOSE_WINDOW names no program that closes a window"
tries=${CLOSE_THEN_START_TRIES:-6}

# drew PID TEXT_MAP: the copy shows a window and has drawn a frame in it.
drew() { [ -n "$(window_of "$1")" ] && [ -s "$2.frame" ]; }

start_display
start_program "$program" "" settings
ran=0
found_closing=0
for try in $(seq 0 $((tries - 1))); do
  delay=$((tries > 1 ? try * 100 / (tries - 1) : 0))
  held=$((try % 2))
  [ "${CLOSE_THEN_START_HOLD:-}" != never ] || held=0
  closing_pid=$program_pid
  [ "$held" = 0 ] || kill -STOP "$closing_pid"
  "$CLOSE_WINDOW" "$window" || { kill -CONT "$closing_pid"; fail "try $try: the window did not take the close request"; }
  sleep "$(printf '0.%03d' "$delay")"
  text_map=$work/textmap-$try.txt
  start_copy "$work/start-$try.log" "$text_map"
  if [ "$held" = 1 ]; then
    sleep 0.3
    kill -CONT "$closing_pid"
  fi
  for _ in $(seq 200); do ended "$closing_pid" && break; sleep 0.1; done
  ended "$closing_pid" || fail "try $try: the closed copy still runs after 20 s"
  for _ in $(seq 600); do
    drew "$copy_pid" "$text_map" && break
    ended "$copy_pid" && fail "try $try: nothing runs: the start ${delay} ms after the close ended" \
      "($(cat "$work/start-$try.log"))"
    sleep 0.1
  done
  drew "$copy_pid" "$text_map" || fail "try $try: the start ${delay} ms after the close showed no window in 60 s"
  if grep -q "has ended: this one runs" "$work/start-$try.log"; then
    found_closing=$((found_closing + 1))
    echo "try $try: the start ${delay} ms after the close found the closing copy still there and ran once it" \
      "had gone$([ "$held" = 1 ] && echo " (held stopped)")"
  elif [ "$held" = 1 ]; then
    fail "try $try: the start did not find the copy held stopped: $(cat "$work/start-$try.log")"
  fi
  ran=$((ran + 1))
  program_pid=$copy_pid
  window=$(window_of "$program_pid")
done
# The picture once the last copy's window stands still: its first frames may not be on screen yet.
text_map_file=$text_map wait_settled
screenshot close_then_start
echo "close then start: the program ran afterwards in $ran of $tries tries; $found_closing starts found" \
  "the closed copy still there"
"$CLOSE_WINDOW" "$window" || fail "the window did not take the close request"
for _ in $(seq 200); do ended "$program_pid" && break; sleep 0.1; done
ended "$program_pid" || fail "the last copy still runs after 20 s"

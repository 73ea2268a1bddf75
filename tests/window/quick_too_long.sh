#!/usr/bin/env bash
# A quick message too long to show beside the header, in the real window under Xvfb with oscdump as
# VRChat: the edit's counter shows the room before Enter and turns to "too many" while typing; Enter
# posts it, the toast says it is not shown and why, and VRChat gets only the header, as the chatbox's
# rule has it. A short one afterwards is shown and toasted as sent.
#   quick_too_long.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

start_against_vrchat "$program" '"show_header": true,
  "title": "Header",
  "show_status": false,
  "show_time": false,
  "quick_hold_secs": 30.0'

# Where the controls sit in the 1340 x 880 window (the right-hand column starts at x 980).
send_toggle=(118 758)
quick_edit=(1100 612)

click "${send_toggle[@]}"
expect_dump ' /chatbox/input sTF "Header" #T #F'

# 144 units less "Header" and its line break leave 137.
wait_text "137 characters left"
long=$(printf 'x%.0s' $(seq 200))
click "${quick_edit[@]}"
xdotool type --delay 5 "$long"
wait_text "63 characters too many" 10
screenshot quick-too-long-typed

xdotool key Return
wait_text "Not shown: 200 characters, only 137 fit beside your header"
screenshot quick-too-long-posted
# Every send from the post on holds the message for 30 s: the next one carries the header alone.
mark_dump
expect_dump ' /chatbox/input sTF "Header" #T #F'
! grep -aq 'xxxxxxxxxx' "$work/oscdump.log" || fail "the quick message reached VRChat"

# A message that fits is shown and reported as sent.
mark_dump
click "${quick_edit[@]}"
xdotool type --delay 30 'brb'
wait_text "134 characters left"
xdotool key Return
wait_text "Quick message sent"
# oscdump prints the line break as it is: the text's second line starts a line of its log.
expect_dump '^brb" #T #F'
echo "quick_too_long: the long message was reported as not shown and VRChat got only the header"

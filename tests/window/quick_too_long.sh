#!/usr/bin/env bash
# A quick message too long to show beside the header, in the real window under Xvfb with oscdump as
# VRChat: the edit's counter shows the room before Enter and turns to "too many" while typing; Enter
# posts it, the toast says it is not shown and why, and VRChat gets only the header, as the chatbox's
# rule has it. A short one afterwards is shown and toasted as sent.
#   quick_too_long.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

# A header of 124 characters leaves 144 - 125 = 19 for a quick message. (ImGui takes one typed
# character a frame, so the message is kept short for a loaded machine.)
header=$(printf 'h%.0s' $(seq 124))
start_against_vrchat "$program" '"show_header": true,
  "title": "'"$header"'",
  "show_status": false,
  "show_time": false,
  "quick_hold_secs": 30.0'

# The send switch sits at a fixed place in the 1340 x 880 window; the quick message edit lies 29
# below the middle of its label, which moves down as the long header grows the preview's bubble.
send_toggle=(118 758)
read -r label_x label_y < <(text_centre "Quick message")
quick_edit=("$label_x" $((label_y + 29)))

click "${send_toggle[@]}"
expect_dump " /chatbox/input sTF \"$header\" #T #F"

wait_text "19 characters left"
click "${quick_edit[@]}"
type_text 'back in five, promise'
wait_text "2 characters too many" 20
screenshot quick-too-long-typed

xdotool key Return
wait_text "Not shown: 21 characters, only 19 fit beside your header"
screenshot quick-too-long-posted
# Every send from the post on holds the message for 30 s: the next one carries the header alone.
mark_dump
expect_dump " /chatbox/input sTF \"$header\" #T #F"
! grep -aq 'promise' "$work/oscdump.log" || fail "the quick message reached VRChat"

# A message that fits is shown and reported as sent.
click "${quick_edit[@]}"
type_text 'brb'
wait_text "16 characters left" 20
mark_dump
xdotool key Return
wait_text "Quick message sent"
# oscdump prints the line break as it is: the text's second line starts a line of its log.
expect_dump '^brb" #T #F'
echo "quick_too_long: the long message was reported as not shown and VRChat got only the header"

#!/usr/bin/env bash
# VRChat's typing indicator follows the keyboard focus, in the real window under Xvfb with oscdump as
# VRChat: typing a quick message turns it on; moving the focus to another window (a user who
# Alt-Tabs to VRChat with a draft) turns it off although the edit keeps its text; coming back with
# the draft turns it on again. Nothing of the draft is sent.
#   typing_focus.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"
[ -n "${PLAIN_WINDOW:-}" ] || fail "PLAIN_WINDOW names no program that shows a plain window"

start_against_vrchat "$program" '"typing_indicator": true'

# Where the controls sit in the 1340 x 880 window (the right-hand column starts at x 980).
send_toggle=(118 758)
quick_edit=(1100 612)

# The window holds the keyboard focus from its start (no window manager: GLFW sets it itself).
xdotool windowfocus --sync "$window"
click "${send_toggle[@]}"
expect_dump ' /chatbox/input '

mark_dump
click "${quick_edit[@]}"
type_text 'half a thought'
expect_dump ' /chatbox/typing T #T'

# Another program's window takes the focus.
"$PLAIN_WINDOW" elsewhere &
other_pid=$!
pids+=("$other_pid")
other=""
for _ in $(seq 50); do
  other=$(window_of "$other_pid" elsewhere)
  [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || fail "the second window never appeared"
mark_dump
xdotool windowfocus --sync "$other"
expect_dump ' /chatbox/typing F #F'
screenshot typing-focus-away

# Back to the window, the draft still in its edit: typing again.
mark_dump
xdotool windowfocus --sync "$window"
expect_dump ' /chatbox/typing T #T'
! grep -aq 'half a thought' "$work/oscdump.log" || fail "the unsent draft reached VRChat"
echo "typing_focus: /chatbox/typing followed the focus away and back"

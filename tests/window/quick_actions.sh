#!/usr/bin/env bash
# The quick actions in the real window under Xvfb, with oscdump standing in for VRChat: a typed quick
# message reaches /chatbox/input trimmed, a chip posts its text, "Invisible chatbox" adds the invisible
# tail, and /chatbox/typing follows typing in the edit. Screenshots go to the output folder.
#   quick_actions.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

start_against_vrchat "$program" '"typing_indicator": true,
  "quick_hold_secs": 30.0'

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
screenshot quick-typing
xdotool key Return
expect_dump ' /chatbox/input sTF "hello there" #T #F'
expect_dump ' /chatbox/typing F #F'
sleep 0.5
screenshot quick-banner

# A chip posts its own text.
click "${chip_brb[@]}"
expect_dump ' /chatbox/input sTF "brb" #T #F'

# The invisible bubble: the text ends in the two invisible characters.
click "${invisible_switch[@]}"
expect_dump ' /chatbox/input sTF "brb\x03\x1f" #T #F'
sleep 0.5
screenshot quick-invisible
echo "quick_actions_window: all datagrams seen; screenshots in $shots"

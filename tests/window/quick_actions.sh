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

# The controls of the preview column, found by their texts once they stand still (the column's cards
# move when the bubble gains or loses a line). The quick message edit lies under its label, its middle
# 30 px below the label's; a switch ends where the "sec" of the hold row ends, 13 px below its title's
# top (both measured once on a screenshot).
click_quick_edit() {
  local left top height
  wait_still "Quick message"
  read -r left top _ height <<<"$(text_box "Quick message")"
  click $((left + 100)) $((top + height / 2 + 30))
}
click_switch() {
  local right top
  wait_still "$1"
  right=$(text_box sec | awk '{ print $1 + $3 }')
  top=$(text_box "$1" | cut -d' ' -f2)
  click $((right - 21)) $((top + 13))
}

click_text "Start sending"
expect_dump ' /chatbox/input '

# Typing turns the indicator on; Enter posts the trimmed text and turns it off.
click_quick_edit
type_text '  hello there  '
expect_dump ' /chatbox/typing T #T'
screenshot quick-typing
xdotool key Return
expect_dump ' /chatbox/input sTF "hello there" #T #F'
expect_dump ' /chatbox/typing F #F'
wait_text "Showing: hello there"
screenshot quick-banner

# A chip posts its own text.
wait_still brb
click_text brb
expect_dump ' /chatbox/input sTF "brb" #T #F'

# The invisible bubble: the text ends in the two invisible characters.
click_switch "Invisible chatbox"
expect_dump ' /chatbox/input sTF "brb\x03\x1f" #T #F'
wait_text "No bubble"
screenshot quick-invisible
echo "quick_actions_window: all datagrams seen; screenshots in $shots"

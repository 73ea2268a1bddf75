#!/usr/bin/env bash
# Status messages in Arabic, in Hebrew and in Hebrew mixed with Latin in the real window under Xvfb:
# the Messages page and the live preview show each (screenshots script-text-*.png, to be looked at:
# letters, not question marks; right-to-left words read from the right; Arabic letters joined), and
# the message goes to VRChat byte for byte as it was written.
#   script_text.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

arabic='مرحبا بالعالم، لا تنسَ القهوة'
hebrew='שלום עולם, מה שלומך היום?'
mixed='Playing VRChat עם חברים (3 שעות) tonight'

start_display
start_vrchat_stand_in
n=0
for name in arabic hebrew mixed; do
  message=${!name}
  program_home="$work/home-$name"
  start_program "$program" "$(vrchat_settings "\"show_time\": false,
\"messages\": [\"$message\", \"$arabic\", \"$hebrew\", \"$mixed\"]")" messages
  # In the bubble and as the style sample (the rows are edits, which the text map leaves out).
  wait_text "$message" 5 2
  sleep 0.5
  screenshot "script-text-$name"
  n=$((n + 1))
  if [ "$name" = mixed ]; then
    # Sending on: VRChat gets the message as it was written, not as it is drawn.
    click 118 758
    expect_dump " /chatbox/input sTF \"\\Q$message\\E\" #T #F"
  fi
  stop_program
done
echo "script_text_window: $n pages shown, the message sent as written; screenshots in $shots"

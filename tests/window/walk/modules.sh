# Modules (checklist rows 15 to 28): the cards' switches, order and options against the settings file
# and what VRChat gets. Leaves every module as it found it, the default order, Normal text style.
go_page 3 "Switch modules on, and drag them into the order you want."
[ "$(player status)" = Playing ] || player play
expect_player Playing status

# Where the controls without a text of their own are, measured once on a screenshot of the page: a
# card's 40 px header row starts 2 px above its name; the switch (42 x 24) ends at the row's right
# edge, its middle 563 px right of the name's left edge, the chevron's 44 px left of that, both 18 px
# below the name's top. An option's switch (a toggle row inside the open card, 50 px further left
# than the name) has its middle 613 px right of its label and 12 px below the label's top.
modules_card_switch() { click_from "$1" 563 18; }
modules_card_chevron() { click_from "$1" 519 18; }
modules_option_switch() { click_from "$1" 613 12; }
# modules_open_card NAME DESCRIPTION / modules_close_card NAME DESCRIPTION: a click on the card's name, then its
# description (the first text of the options) on screen, still once the reveal is over (so that the
# options stand where they will stay), or gone.
modules_open_card() {
  click_text "$1"
  wait_still "$2"
}
modules_close_card() {
  click_text "$1"
  wait_no_text "$2"
}
# modules_top_of WORDS: the top of the text on screen.
modules_top_of() {
  local box
  wait_text "$1"
  box=$(text_box "$1")
  echo "$box" | cut -d' ' -f2
}

# Lines of the chatbox text, as patterns: the progress bar (ten cells) and the clock (12-hour).
bar='(━|●|─){10} \d+:\d\d/\d+:\d\d'
clock12='\d{1,2}:\d\d [AP]M'

# --- 15: a card opens and closes by its name and by its chevron -------------------------------------
while IFS='|' read -r how name description; do
  if [ "$how" = name ]; then click_text "$name"; else modules_card_chevron "$name"; fi
  wait_text "$description"
  step "card-open-by-$how"
  if [ "$how" = name ]; then click_text "$name"; else modules_card_chevron "$name"; fi
  wait_no_text "$description"
done <<'EOF'
name|Header|A fixed line at the top
chevron|Countdown|Days until a date you pick
EOF

# --- 16: a module's switch: saved, the chatbox changes, the card stays closed -----------------------
expect_chatbox '♪'  # the lyric line is there to lose
mark_dump
modules_card_switch "Live lyrics"
expect_setting .show_lyrics false
expect_chatbox '^(?!.*♪)'
wait_frames 10  # a card opened by the click would show its options from the next frame on
[ -z "$(text_box "The line being sung, synced to the song")" ] || fail "the switch opened the Live lyrics card"
step module-switched-off
mark_dump
modules_card_switch "Live lyrics"
expect_setting .show_lyrics true
expect_chatbox '♪'

# --- 17: a card dragged by its handle, down and back up ---------------------------------------------
# The handles are the dots-six-vertical glyphs, one per card in page order.
handle=$(printf '\uEAE2')
# modules_drag_card N DY: the Nth card's handle pressed, moved DY pixels in steps of 8, and released
# (with a screenshot of the lifted card first); each event seen by a frame before the next, so that
# the card follows the pointer however slowly frames come.
modules_drag_card() {
  local x y to step_y
  read -r x y <<<"$(text_centre "$handle" "$1")"
  to=$((y + $2))
  xdotool mousemove "$x" "$y"
  wait_frames
  xdotool mousedown 1
  wait_frames
  for step_y in $(seq "$y" $(($2 > 0 ? 8 : -8)) "$to") "$to"; do
    xdotool mousemove "$x" "$step_y"
    wait_frames
  done
  step card-lifted
  xdotool mouseup 1
  wait_frames
}
# Now playing (third) past the middle of Song progress (fourth): the two change places.
mark_dump
modules_drag_card 3 72
expect_setting .order '["Header","Status","Progress","Song","Lyrics","Time","System","Platform","Countdown"]'
[ "$(modules_top_of "Song progress")" -lt "$(modules_top_of "Now playing")" ] || fail "the dragged card is not below Song progress"
expect_chatbox "¶$bar¶▶ "
step card-dragged-down
mark_dump
modules_drag_card 4 -72
expect_setting .order '["Header","Status","Song","Progress","Lyrics","Time","System","Platform","Countdown"]'
[ "$(modules_top_of "Now playing")" -lt "$(modules_top_of "Song progress")" ] || fail "the dragged card is not back above Song progress"
expect_chatbox "¶▶ [^¶]*¶$bar"

# --- 18, 19: the header's title, then the text styles on it -----------------------------------------
modules_open_card "Header" "A fixed line at the top"
click_from "A fixed line at the top" 150 36  # the title edit, under the description
type_into "Walk Tester"
expect_setting .title '"Walk Tester"'
wait_text "Walk Tester"  # the card's own preview line
mark_dump
modules_card_switch "Header"
expect_setting .show_header true
expect_chatbox '^Walk Tester¶'
step header-title
while IFS='|' read -r chip stored styled; do
  mark_dump
  click_text "$chip"
  expect_setting .text_fx "\"$stored\""
  wait_text "$styled"
  expect_chatbox "^$styled¶"
  step "text-style-$stored"
done <<'EOF'
ꜱᴍᴀʟʟ ᴄᴀᴘꜱ|SmallCaps|ᴡᴀʟᴋ ᴛᴇꜱᴛᴇʀ
Ｗｉｄｅ|Fullwidth|Ｗａｌｋ　Ｔｅｓｔｅｒ
𝐁𝐨𝐥𝐝|Bold|𝐖𝐚𝐥𝐤 𝐓𝐞𝐬𝐭𝐞𝐫
Normal|Normal|Walk Tester
EOF
modules_card_switch "Header"
expect_setting .show_header false
click_from "A fixed line at the top" 150 36
type_into ""
expect_setting .title '""'
modules_close_card "Header" "A fixed line at the top"

# --- 20, 21: "Switch every" and "Edit messages" ------------------------------------------------------
modules_open_card "Status messages" "Rotating lines you write (AFK replaces this)"
# The drag field stands 8 px right of its label and is 56 px wide. It is dragged 60 px right in steps
# of 10, each event seen by a frame before the next.
read -r left top width _ <<<"$(text_box "Switch every")"
field_x=$((left + width + 36))
field_y=$((top + 12))
drag_along "$field_x" "$field_y" 0 10 20 30 40 50 60
for _ in $(seq 100); do [ "$(setting .rotate_every)" != 3 ] && break; sleep 0.1; done
rotate_every=$(setting .rotate_every)
[ "$rotate_every" -gt 3 ] && [ "$rotate_every" -le 60 ] || fail "dragging right made rotate_every $rotate_every"
step switch-every-dragged
click_text "$(printf '\uE3B4')  Edit messages"  # a pill: its icon and label are one text
wait_text "The status lines your chatbox rotates through."
# The Messages page reads the same value: its estimate is rotate_every sends of 1.5 s.
wait_text "updates (about $(awk -v n="$rotate_every" 'BEGIN { printf "%.0f", n * 1.5 }')s)"
step edit-messages
go_page 3 "Switch modules on, and drag them into the order you want."
# Back to 3, typed: a Ctrl+click turns the drag field into a text edit.
xdotool keydown ctrl
click "$field_x" "$field_y"
xdotool keyup ctrl
wait_frames
type_into 3
xdotool key Return
expect_setting .rotate_every 3
modules_close_card "Status messages" "Rotating lines you write (AFK replaces this)"

# --- 22: "Show while paused" -------------------------------------------------------------------------
modules_open_card "Now playing" "Song and artist from Spotify, browsers, etc."
modules_option_switch "Show while paused"
expect_setting .show_paused true
mark_dump
player pause
expect_player Paused status
expect_chatbox '(^|¶)❚❚ [^¶]+ — '
step shown-while-paused
mark_dump
modules_option_switch "Show while paused"
expect_setting .show_paused false
expect_chatbox '^(?!.*(❚❚|▶))'
mark_dump
player play
expect_player Playing status
expect_chatbox '(^|¶)▶ '
modules_close_card "Now playing" "Song and artist from Spotify, browsers, etc."

# --- 23, 24: the Live lyrics options, then "Open lyrics view" ----------------------------------------
modules_open_card "Live lyrics" "The line being sung, synced to the song"
# The stand-in's lyrics, a line every 8 s: pairs of neighbours short enough that the next line always
# fits the chatbox beside the other modules.
pairs=("Streetlights hum a quiet tune|君の名前を呼んだ夜" "君の名前を呼んだ夜|오늘도 너를 생각해"
  "Hold on, the night is young|星が降る街で" "星が降る街で|사랑은 노래처럼 흘러가"
  "사랑은 노래처럼 흘러가|And the radio keeps playing" "And the radio keeps playing|Midnight lines, midnight lines"
  "Midnight lines, midnight lines|Streetlights hum a quiet tune")
with_next=""
without_next=""
for pair in "${pairs[@]}"; do
  with_next+="${with_next:+|}${pair%|*}¶${pair#*|}"
  without_next+="${without_next:+|}${pair%|*}(?!¶${pair#*|})"
done
# modules_expect_next_line ON: a lyric line with (true) or without (false) the next one after it.
modules_expect_next_line() {
  if [ "$1" = true ]; then expect_chatbox "♪ ($with_next)" 30; else expect_chatbox "♪ ($without_next)" 30; fi
}
was=$(setting .lyrics_next)
for value in $([ "$was" = true ] && echo "false true" || echo "true false"); do
  mark_dump
  modules_option_switch "Also show the next line"
  expect_setting .lyrics_next "$value"
  modules_expect_next_line "$value"
  step "next-line-$value"
done
# The timing slider runs from the end of its label to 8 px before its value (" ms"); a click at three
# quarters of it gives a positive offset, in steps of 50.
read -r left top width _ <<<"$(text_box "Timing")"
value_left=$(awk -F'\t' -v top="$top" '{ split($1, b, " ") } $2 ~ / ms$/ && b[2] - top < 6 && top - b[2] < 6 { print b[1] }' \
  "$work/textmap.txt")
[ -n "$value_left" ] || fail "no value beside the timing slider"
slider_left=$((left + width + 8))
click $((slider_left + (value_left - 8 - slider_left) * 3 / 4)) $((top + 8))
for _ in $(seq 100); do [ "$(setting .lyrics_offset_ms)" != 0 ] && break; sleep 0.1; done
offset=$(setting .lyrics_offset_ms)
[ "$offset" -gt 0 ] && [ $((offset % 50)) -eq 0 ] || fail "the timing slider set $offset ms"
wait_text "$offset ms"
[ -z "$(text_box "Reset")" ] || fail "the Modules page shows a Reset beside the timing slider"
step timing-slider
click_text "$(printf '\uE75C')  Open lyrics view"
wait_text "Live, time-synced lyrics for the song you're listening to."
wait_text "$offset ms"
# The Lyrics page's Reset brings the offset back to 0.
click_text "Reset"
expect_setting .lyrics_offset_ms 0
go_page 3 "Switch modules on, and drag them into the order you want."
wait_text "0 ms"
modules_close_card "Live lyrics" "The line being sung, synced to the song"

# --- 25 to 28: the modules at the end of the chatbox -------------------------------------------------
# With the lyric line off the chatbox always has room for them (a long lyric line would push the last
# lines out of the 144 characters).
modules_card_switch "Live lyrics"
expect_setting .show_lyrics false

# 25: Time & date. The Time line is the last one; 24-hour stays inert while the Clock is off.
modules_open_card "Time & date" "Clock, date and session time"
today=$(LC_ALL=C date '+%a, %b %-d')
mark_dump
modules_option_switch "Clock"
expect_setting .show_clock false
expect_chatbox "¶$bar\$"
modules_option_switch "24-hour format"
wait_frames 10  # the settings are saved at the end of the frame that changed them
[ "$(setting .clock_24h)" = false ] || fail "24-hour format changed while the Clock was off"
step clock-off
while IFS='|' read -r option key value ending; do
  mark_dump
  modules_option_switch "$option"
  expect_setting ".$key" "$value"
  expect_chatbox "¶${ending//TODAY/$today}\$"
done <<EOF
Date|show_date|true|TODAY
Session time|show_uptime|true|TODAY · online (\d+h )?\d+m
Clock|show_clock|true|$clock12 · TODAY · online [^¶]+
24-hour format|clock_24h|true|\d\d:\d\d · TODAY · online [^¶]+
24-hour format|clock_24h|false|$clock12 · TODAY · online [^¶]+
Date|show_date|false|$clock12 · online [^¶]+
Session time|show_uptime|false|$clock12
EOF
step time-options
modules_close_card "Time & date" "Clock, date and session time"
# The Time module's own switch, off and on.
mark_dump
modules_card_switch "Time & date"
expect_setting .show_time false
expect_chatbox "¶$bar\$"
mark_dump
modules_card_switch "Time & date"
expect_setting .show_time true
expect_chatbox "¶$clock12\$"

# 26: System stats, on for this row only.
system_line='CPU \d+% · RAM \d+\.\d/\d+ GB'
mark_dump
modules_card_switch "System stats"
expect_setting .show_system true
expect_chatbox "¶$clock12¶$system_line\$"
modules_open_card "System stats" "CPU and RAM usage"
while IFS='|' read -r option key value ending; do
  mark_dump
  modules_option_switch "$option"
  expect_setting ".$key" "$value"
  expect_chatbox "¶$clock12$ending\$"
done <<'EOF'
CPU usage|show_cpu|false|¶RAM \d+\.\d/\d+ GB
RAM usage|show_ram|false|
CPU usage|show_cpu|true|¶CPU \d+%
RAM usage|show_ram|true|¶CPU \d+% · RAM \d+\.\d/\d+ GB
EOF
step system-options
modules_close_card "System stats" "CPU and RAM usage"
modules_card_switch "System stats"
expect_setting .show_system false

# 27: VR / Desktop follows the process table: a process named VRChat.exe (with --no-vr: on the
# desktop; without it, beside a VR runtime: in VR). Each is a bash that waits on a FIFO, so it is one
# process with the name and arguments given and ends when killed.
mkfifo "$work/standin.fifo"
# modules_fake_process NAME [ARG...]: starts it, its pid in fake_pid.
modules_fake_process() {
  local name=$1
  shift
  (exec -a "$name" bash -c 'read -r -t 600 _ <>"$0"' "$work/standin.fifo" "$@") &
  fake_pid=$!
  pids+=("$fake_pid")
}
modules_end_process() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
modules_card_switch "VR / Desktop"
expect_setting .show_platform true
modules_open_card "VR / Desktop" "Whether you're playing in VR or on desktop"
wait_text "VRChat isn't running right now"
step platform-not-running
mark_dump
modules_fake_process VRChat.exe --no-vr
vrchat_pid=$fake_pid
wait_text "Detected: playing on desktop" 30
expect_chatbox "¶$clock12¶Playing on desktop\$"
step platform-desktop
modules_end_process "$vrchat_pid"
modules_fake_process vrserver.exe
vr_runtime_pid=$fake_pid
modules_fake_process VRChat.exe
vrchat_pid=$fake_pid
mark_dump
wait_text "Detected: playing in VR" 30
expect_chatbox "¶$clock12¶Playing in VR\$"
step platform-vr
modules_end_process "$vrchat_pid"
modules_end_process "$vr_runtime_pid"
mark_dump
wait_text "VRChat isn't running right now" 30
expect_chatbox "¶$clock12\$"
modules_close_card "VR / Desktop" "Whether you're playing in VR or on desktop"
modules_card_switch "VR / Desktop"
expect_setting .show_platform false

# 28: Countdown: the label and the date, and the amber hint under an unreadable date.
mark_dump
modules_card_switch "Countdown"
expect_setting .show_countdown true
expect_chatbox "¶$clock12¶New Year (in \d+d \d+h|in \d+h \d+m|is here!)\$"
modules_open_card "Countdown" "Days until a date you pick"
# The edits stand 12 px right of the wider of their labels, 220 px wide, their middle 14 px below the
# label's top.
read -r label_left label_top label_width _ <<<"$(text_box "Label")"
read -r _ date_top date_width _ <<<"$(text_box "Date")"
edit_x=$((label_left + (label_width > date_width ? label_width : date_width) + 12 + 110))
click "$edit_x" $((label_top + 14))
type_into "Launch"
expect_setting .countdown_label '"Launch"'
hint="Use the format YYYY-MM-DD (optionally HH:MM)."
while IFS='|' read -r date shown; do
  mark_dump
  click "$edit_x" $((date_top + 14))
  type_into "$date"
  expect_setting .countdown_date "\"$date\""
  if [ "$shown" = hint ]; then
    wait_text "$hint"
    expect_tint "the date hint" amber text_box "$hint"
    expect_chatbox "¶$clock12\$"
    step countdown-bad-date
  else
    wait_no_text "$hint"
    expect_chatbox "¶$clock12¶Launch (in \d+d \d+h|in \d+h \d+m|is here!)\$"
  fi
done <<'EOF'
2027-01-01 18:00|line
01/01/2027|hint
2027-01-01|line
EOF
click "$edit_x" $((label_top + 14))
type_into "New Year"
expect_setting .countdown_label '"New Year"'
modules_close_card "Countdown" "Days until a date you pick"
modules_card_switch "Countdown"
expect_setting .show_countdown false

# The lyric line back on, as the later sections expect it.
mark_dump
modules_card_switch "Live lyrics"
expect_setting .show_lyrics true
expect_chatbox '♪' 30
step modules-done

# The sender's pacing in the real program: nothing in this section posts a quick message or changes
# the interval, so every chatbox text came at least the interval after the one before.
expect_paced_sends

# The preview column (checklist rows 66-73): AFK, the invisible bubble, typing and posting a quick
# message, the chips, the hold time, the banner's close glyph, and the live preview's meters; each
# checked on screen, in what VRChat gets and in the settings file. AFK stays on from the first row to
# the last, so its subtitle can be seen counting a whole minute while the other rows run.
source "$here/shared/dump_order.sh"
go_page 1 "In your chatbox"
if [ -n "$(text_box "Start sending")" ]; then click_text "Start sending"; fi
wait_text "Stop sending"

# --- helpers of this section --------------------------------------------------------------------------

# column_texts TOP BOTTOM: "left top width height<TAB>text" of the preview column's texts (it starts at
# x 980) whose top lies in TOP..BOTTOM-1, texts without their outer blanks.
column_texts() {
  awk -F'\t' -v t="$1" -v b="$2" '{ split($1, a, " "); s = $2; sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s) }
    a[1] >= 980 && a[2] >= t && a[2] < b { print $1 "\t" s }' "$work/textmap.txt" 2>/dev/null || true
}
# wait_column REGEX TOP BOTTOM [SECONDS]: waits until a column text in that band is REGEX (grep -P,
# whole text); wait_no_column: until none is.
column_has() { column_texts "$2" "$3" | cut -f2 | grep -qxP "$1"; }
wait_column() {
  for _ in $(seq $((${4:-10} * 10))); do column_has "$@" && return 0; sleep 0.1; done
  fail "never in the preview column between y $2 and $3: /$1/ (there: $(column_texts "$2" "$3" | cut -f2 | paste -sd'|'))"
}
wait_no_column() {
  for _ in $(seq $((${4:-10} * 10))); do column_has "$@" || return 0; sleep 0.1; done
  fail "still in the preview column between y $2 and $3: /$1/"
}
# box_top / box_left / box_right / box_middle WORDS: edges of a text on screen.
box_top() { text_box "$1" | cut -d' ' -f2; }
box_left() { text_box "$1" | cut -d' ' -f1; }
box_right() { text_box "$1" | awk '{ print $1 + $3 }'; }
box_middle() { text_box "$1" | awk '{ print int($2 + $4 / 2) }'; }

# The bubble's lines lie between the scene's top and the meters below it; the card header's ring sits
# above the scene.
in_bubble() { echo 80 "$(box_top Characters)"; }
in_ring() { echo 0 80; }

# The cards of the preview column move up and down whenever the bubble gains or loses a line (a lyric
# that wraps, a quick message replacing the modules). Points to click are therefore given as functions
# that print "x y" from the text map as it is now, and steady_point only uses a point that has stayed
# put, as wait_still does for a text.
# steady_point FUNCTION [ARGS]: the mouse on the point, once the point has stayed put over three frames
# and a quarter of a second; the pointer followed it, so those frames have seen it there.
steady_point() {
  local at="" now="" since_frame=0 since_ms=0
  local deadline=$((SECONDS + 20))
  while [ "$SECONDS" -le "$deadline" ]; do
    now=$("$@")
    if [ -z "$now" ] || [ "$now" != "$at" ]; then
      at=$now
      since_frame=$(frame_count)
      since_ms=$(date +%s%3N)
      # shellcheck disable=SC2086
      [ -z "$at" ] || xdotool mousemove --window "$window" $at
    elif [ "$(frame_count)" -ge $((since_frame + 3)) ] && [ $(($(date +%s%3N) - since_ms)) -ge 250 ]; then
      return 0
    fi
    sleep 0.05
  done
  fail "no point from $* that stays put (last: ${now:-none})"
}
# steady_click FUNCTION [ARGS]: a click there, Ctrl held when click_mod=ctrl; each key and button event
# seen by frames of the program's before the next.
steady_click() {
  steady_point "$@"
  [ -z "${click_mod:-}" ] || { xdotool keydown "$click_mod"; wait_frames; }
  xdotool mousedown 1
  wait_frames
  xdotool mouseup 1
  wait_frames
  [ -z "${click_mod:-}" ] || { xdotool keyup "$click_mod"; wait_frames; }
}
# try_click WORDS FUNCTION [ARGS]: steady_click until WORDS (a toast) show, or with until_gone=1 until
# they have gone, three tries; a click that the moving card made miss had no effect, so trying again
# is safe.
try_click() {
  local words=$1
  shift
  for _ in 1 2 3; do
    steady_click "$@"
    for _ in $(seq 100); do
      if [ -n "${until_gone:-}" ]; then [ -z "$(text_box "$words")" ]; else [ -n "$(text_box "$words")" ]; fi &&
        return 0
      sleep 0.1
    done
  done
  [ -n "${until_gone:-}" ] && fail "still on screen after three clicks: \"$words\""
  fail "never on screen after three clicks: \"$words\""
}

# switch_at TITLE: the switch of a toggle row. The switch (42 wide) ends at the card's right edge, where
# the label "sec" of the hold row ends too, and is centred on the row of title and subtitle, 13 px below
# the title's top (measured on a screenshot).
switch_at() {
  local right top
  right=$(box_right sec) top=$(box_top "$1")
  [ -n "$right" ] && [ -n "$top" ] && echo $((right - 21)) $((top + 13))
}
# edit_at: the quick message edit, full width under its label, its middle 30 px below the label's.
edit_at() {
  local left middle
  left=$(box_left "Quick message") middle=$(box_middle "Quick message")
  [ -n "$left" ] && echo $((left + 100)) $((middle + 30))
}
# chip_at TEXT: the chip, found in the chips' row (between the edit's label and "Send") so that the same
# words in the bubble are never taken for it.
chip_at() {
  column_texts "$(box_top "Quick message")" "$(box_top "$send_button")" |
    awk -F'\t' -v w="$1" '$2 == w { split($1, a, " "); print int(a[1] + a[3] / 2), int(a[2] + a[4] / 2); exit }'
}
# The Send button's text starts with its paper-plane glyph.
send_button="$(printf '\uE398')  Send"
send_at() { [ -n "$(text_box "$send_button")" ] && text_centre "$send_button"; }
close_glyph="$(printf '\uE4F6')"
close_at() { [ -n "$(text_box "$close_glyph")" ] && text_centre "$close_glyph"; }
# hold_at: the drag field between "Show for" and "sec".
hold_at() {
  local before after middle
  before=$(box_right "Show for") after=$(box_left sec) middle=$(box_middle sec)
  [ -n "$before" ] && [ -n "$after" ] && echo $(((before + after) / 2)) "$middle"
}

# type_quick TEXT: clicks into the quick message edit, empties it and types TEXT (not blank). VRChat's
# typing indicator going on shows that the edit had the focus; else the click is tried again.
type_quick() {
  for _ in 1 2 3; do
    mark_dump
    steady_click edit_at
    type_into "$1"
    for _ in $(seq 100); do
      tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | grep -aq ' /chatbox/typing T #T' && return 0
      sleep 0.1
    done
  done
  fail "typing \"$1\" in the quick message edit never turned VRChat's typing indicator on"
}
# type_hold TYPED SAVED: Ctrl+click turns the hold field into a text field; TYPED and Enter must leave
# SAVED in the settings file (every value typed here differs from the one before).
type_hold() {
  for _ in 1 2 3; do
    click_mod=ctrl steady_click hold_at
    type_into "$1"
    xdotool key Return
    wait_frames
    for _ in $(seq 100); do [ "$(setting .quick_hold_secs)" = "$2" ] && return 0; sleep 0.1; done
  done
  fail "typing $1 in the hold field left quick_hold_secs at $(setting .quick_hold_secs), not $2"
}
# drag_hold PIXELS OP VALUE: holds the field and moves the mouse sideways (0.5 s a pixel) in steps of
# 10 px, until the saved hold OP VALUE (test's = or !=), three tries: a press that the moving card
# made miss left the field as it was.
drag_hold() {
  local x y
  for _ in 1 2 3; do
    steady_point hold_at
    read -r x y <<<"$(hold_at)"
    # shellcheck disable=SC2046
    drag_along "$x" "$y" $(seq 0 $(($1 < 0 ? -10 : 10)) "$1")
    for _ in $(seq 100); do [ "$(setting .quick_hold_secs)" "$2" "$3" ] && return 0; sleep 0.1; done
  done
  fail "dragging the hold field $1 px left quick_hold_secs at $(setting .quick_hold_secs)"
}

# meter LABEL: the "n/max" written at the right end of the meter's label row. The label and the
# count are looked up in one frame's map: while the card moves, the next frame's rows lie elsewhere.
meter() {
  local box text_map_file=$work/meter-textmap.txt
  cp "$work/textmap.txt" "$text_map_file" 2>/dev/null || return 0
  box=$(text_box "$1")
  [ -n "$box" ] || return 0
  awk -F'\t' -v b="$box" 'BEGIN { split(b, l, " ") }
    { split($1, a, " ") } a[2] == l[2] && a[1] > l[1] && $2 ~ /^[0-9]+\/[0-9]+$/ { print $2; exit }' "$text_map_file"
}
# wait_meters CHARACTERS LINES: waits until the meters read CHARACTERS/144 and LINES/9 and the ring
# in the card's header (animated towards the count over 0.5 s) reads CHARACTERS.
wait_meters() {
  for _ in $(seq 100); do
    # shellcheck disable=SC2046
    [ "$(meter Characters)" = "$1/144" ] && [ "$(meter Lines)" = "$2/9" ] && column_has "$1" $(in_ring) && return 0
    sleep 0.1
  done
  fail "the meters read $(meter Characters) and $(meter Lines), not $1/144 and $2/9"
}

# bar_fill WORDS: how many pixels of the banner's time bar are lit now (nothing once the banner has
# gone). The bar is 3 px high, 26 px below the top of the banner's text (WORDS), and runs from the
# text's left edge towards the card's.
bar_fill() {
  local left top
  read -r left top _ <<<"$(text_box "$1")"
  [ -n "$top" ] || return 0
  import -window root -crop 1340x880+0+0 +repage "$work/bar.png"
  convert "$work/bar.png" -crop "$(($(box_right sec) - left))x1+$left+$((top + 26))" -colorspace Gray \
    -threshold 35% -format '%[fx:round(mean*w)]' info:
}

# The chatbox texts VRChat got after the last mark_dump, NUL-separated: oscdump writes a text's line
# feeds as they are, so one /chatbox/input may span several of its lines. Only complete messages count. The walk's shared
# reader joins lines with "¶"; this section's patterns match the real line feeds.
quick_chatbox_texts() {
  tail -n +"$((dump_mark + 1))" "$work/oscdump.log" |
    perl -0777 -ne 'print "$1\0" while m{^[0-9a-f]+\.[0-9a-f]+ /chatbox/input sT[TF] "(.*?)" #T #[TF]$}mgs'
}
# quick_expect_chatbox REGEX [SECONDS]: waits until one of them matches REGEX (grep -P, ^ and $ are the
# text's ends, \n its line feeds). A switch flipped reaches VRChat with the next periodic send, so the
# wait is the send interval (an earlier section may have lengthened it) and some slack.
send_wait=$(($(setting '.interval_secs // 1.5' | cut -d. -f1) + 15))
quick_expect_chatbox() {
  for _ in $(seq $((${2:-$send_wait} * 10))); do quick_chatbox_texts | grep -zqP "$1" && return 0; sleep 0.1; done
  fail "no chatbox text matching /$1/ (got: $(quick_chatbox_texts | tr '\0\n' '|/'))"
}

# The walk's chatbox has no header line unless an earlier step switched one on; a quick message then
# comes after it. A text style would change the message's letters: this section needs the plain one.
[ "$(setting '.text_fx // "Normal"')" = '"Normal"' ] || fail "quick actions need the plain text style, not $(setting .text_fx)"
[ "$(setting '.typing_indicator')" = true ] || fail "quick actions need the typing indicator on"
header=""
[ "$(setting '.show_header')" = true ] && header=$(jq -r '.title // ""' "$settings_file" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
header_re="(?:^|\n)"
header_lines=0
header_units=0  # the header line and its line feed
if [ -n "$header" ]; then
  header_re="^\Q$header\E\n"
  header_lines=1
  header_units=$(($(printf '%s\n' "$header" | iconv -f UTF-8 -t UTF-16LE | wc -c) / 2))
fi
# expect_quick TEXT [hidden]: VRChat gets TEXT as the quick message (after the header line, if any),
# ending in the invisible tail when "hidden"; the bubble shows TEXT and the meters count the whole
# text, the tail's two characters included.
expect_quick() {
  local tail="" tail_units=0
  [ "${2:-}" = hidden ] && tail='\x03\x1f' tail_units=2
  quick_expect_chatbox "$header_re\Q$1\E$tail\$"
  # shellcheck disable=SC2046
  wait_column "\Q$1\E" $(in_bubble)
  wait_meters $((header_units + ${#1} + tail_units)) $((header_lines + 1))
}

afk_line="AFK · [0-9]+m"
# The starting point: nothing of this card is on.
wait_text "Swaps your status for an AFK timer"
wait_no_text "No bubble"
wait_no_column "Showing: .*" 0 880 1
step preview-start

# --- row 73 before any change: the meters count the modules' text --------------------------------------
[[ "$(meter Characters)" =~ ^[0-9]+/144$ ]] || fail "no Characters meter (n/144), got \"$(meter Characters)\""
[[ "$(meter Lines)" =~ ^[0-9]/9$ ]] || fail "no Lines meter (n/9), got \"$(meter Lines)\""

# --- row 66: AFK on ---------------------------------------------------------------------------------------
mark_dump
try_click "AFK on" switch_at AFK
afk_started=$(date +%s)
wait_text "Away for 0m"
# shellcheck disable=SC2046
wait_column "AFK · 0m" $(in_bubble)
quick_expect_chatbox "(?:^|\n)AFK · 0m(?:\n|$)"
step afk-on

# --- row 71, first part: the longest hold, so that a posted message keeps the column still -------------
type_hold 200 120

# --- row 67: the invisible bubble ------------------------------------------------------------------------
mark_dump
try_click "Chatbox bubble hidden" switch_at "Invisible chatbox"
wait_text "No bubble"
expect_setting .invisible_bg true
quick_expect_chatbox '\x03\x1f$'
step invisible-on

# --- row 68: typing a quick message sends /chatbox/typing and shows the dots --------------------------
type_quick '  hello there  '
step typing-dots

# --- row 69: Enter posts the trimmed text (with the invisible tail while the bubble is hidden) ------------
mark_dump
xdotool key Return
expect_dump ' /chatbox/typing F #F'
wait_text "Quick message sent"
wait_text "Showing: hello there"
expect_quick "hello there" hidden
step banner-invisible

# Row 67 back: the bubble returns, the tail goes, the meters count two characters less.
mark_dump
try_click "Chatbox bubble back" switch_at "Invisible chatbox"
wait_no_text "No bubble"
expect_setting .invisible_bg false
expect_quick "hello there"
step banner

# Blank does nothing: Send with the edit that the post emptied, then blanks only, with Enter and with
# Send. A blank edit never reports typing.
# expect_no_post HOW: ten frames after the input, no toast says that a quick message went out (a post
# shows it in the frame that posts, for 3 s).
expect_no_post() {
  wait_frames 10
  [ -z "$(text_box "Quick message sent")" ] || fail "a blank quick message was sent ($1)"
}
wait_no_text "Quick message sent"
mark_dump
steady_click send_at
expect_no_post "Send with the emptied edit"
steady_click edit_at
type_into '   '
# The sender's next text comes from a cycle that saw the blanks in the edit that has the keyboard.
sender_caught_up
expect_no_dump ' /chatbox/typing T' "blanks count as typing"
xdotool key Return
expect_no_post "Enter with blanks"
steady_click send_at
expect_no_post "Send with blanks"
expect_no_dump ' /chatbox/typing T' "blanks count as typing"

# --- row 70: the chips post their own text and leave the edit alone -----------------------------------------
type_quick 'draft'
for chip in "brb" "one sec" "gtg, bye o/" "hi!"; do
  mark_dump
  try_click "Showing \"$chip\"" chip_at "$chip"
  wait_text "Showing: $chip"
  expect_quick "$chip"
  step "chip-${chip%%[ ,!]*}"
done
# The edit still holds what was typed before the chips.
mark_dump
try_click "Quick message sent" send_at
expect_quick "draft"

# --- row 72: the banner's close glyph ---------------------------------------------------------------------------
type_quick 'closing soon'
xdotool key Return
wait_text "Showing: closing soon"
expect_quick "closing soon"
until_gone=1 try_click "Showing: closing soon" close_at
mark_dump
# Well inside the 120 s hold, the next send is the modules' text again.
quick_expect_chatbox "(?:^|\n)$afk_line(?:\n|$)" 30
! quick_chatbox_texts | grep -zqP 'closing soon' || fail "VRChat still got the closed quick message"
# shellcheck disable=SC2046
wait_column "$afk_line" $(in_bubble)
step banner-closed

# --- row 71: "Show for … sec" keeps 3..120, typed or dragged -------------------------------------------------
type_hold 1 3
type_hold 4 4
step hold-typed
# Dragging right lengthens the hold, dragging far left stops at 3.
drag_hold 40 != 4
dragged=$(setting .quick_hold_secs)
[[ "$dragged" =~ ^[0-9]+$ ]] && [ "$dragged" -gt 4 ] && [ "$dragged" -le 120 ] ||
  fail "dragging right left the hold at $dragged"
step hold-dragged
drag_hold -400 = 3
expect_setting .quick_hold_secs 3
type_hold 10 10
expect_setting .quick_hold_secs 10
# The banner lasts the 10 s, time enough for a busy machine to look at its bar twice and picture it;
# then the chatbox shows the modules again (with AFK still on).
posted=$(date +%s%N)
try_click 'Showing "hi!"' chip_at "hi!"
# At rest, so that the screen shows the frame whose text map places the banner.
wait_still "Showing: hi!"
# Row 69's bar drains as the hold runs out: looked at until fewer pixels are lit than at first, while
# the banner lasts (a frame or two apart: the screen changes only with a frame).
full=$(bar_fill "Showing: hi!")
[ -n "$full" ] || fail "no banner \"Showing: hi!\""
drained=$full
looked=$SECONDS
while [ $((SECONDS - looked)) -le 30 ]; do
  wait_frames
  now=$(bar_fill "Showing: hi!")
  [ -n "$now" ] || break
  drained=$now
  [ "$drained" -lt "$full" ] && break
done
[ "$full" -gt 0 ] && [ "$drained" -lt "$full" ] || fail "the banner's bar did not drain ($full, then $drained lit pixels)"
step banner-draining
quick_expect_chatbox "$header_re\Qhi!\E\$"
mark_dump
wait_no_text "Showing: hi!" 30
held_ms=$((($(date +%s%N) - posted) / 1000000))
[ "$held_ms" -ge 9900 ] || fail "the banner went after $held_ms ms, before its 10 s"
quick_expect_chatbox "(?:^|\n)$afk_line(?:\n|$)"

# --- row 66 again: a whole minute away, then back ---------------------------------------------------------------
left=$((afk_started + 70 - $(date +%s)))
wait_column "Away for [1-9][0-9]*m" 0 880 $((left > 15 ? left : 15))
mark_dump
quick_expect_chatbox "(?:^|\n)AFK · [1-9][0-9]*m(?:\n|$)"
step afk-minute
try_click "Welcome back" switch_at AFK
wait_text "Swaps your status for an AFK timer"
# shellcheck disable=SC2046
wait_no_column "$afk_line" $(in_bubble)
mark_dump
quick_expect_chatbox '^(?!(?s:.*)AFK · )'
step afk-off

# Left as found: AFK and the invisible bubble off, no quick message, sending on.
wait_no_text "No bubble"
wait_no_column "Showing: .*" 0 880 1
wait_text "Stop sending"

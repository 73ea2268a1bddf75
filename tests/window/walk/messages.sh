# Messages (checklist rows 29 to 35): the rotating status lines and the text style, against the
# settings file and what VRChat gets. Leaves the three default messages, rotation on every 3 updates,
# Normal text style.
go_page 4 "The status lines your chatbox rotates through."
[ "$(player status)" = Playing ] || player play
expect_player Playing status

# Measured once on a screenshot of the page: the "Rotate messages" switch has its middle 631 px right
# of its label and 12 px below the label's top; the "Switch every" field (56 px wide) starts 8 px right
# of its label. A message's edit starts 23 px right of its number and its row's middle is 6 px below
# the number's top; its length stands to the left of its trash button.
trash=$(printf '\uE4A6')
# messages_number_box N: the box of row N's number (the numbers stand at the card's left, the lengths far right).
messages_number_box() {
  awk -F'\t' -v n="$1" '{ split($1, b, " ") } $2 == n && b[1] > 260 && b[1] < 330 { print $1; exit }' \
    "$work/textmap.txt"
}
messages_wait_row() {
  for _ in $(seq 100); do [ -n "$(messages_number_box "$1")" ] && return 0; sleep 0.1; done
  fail "no message row $1"
}
messages_wait_no_row() {
  for _ in $(seq 100); do [ -z "$(messages_number_box "$1")" ] && return 0; sleep 0.1; done
  fail "message row $1 is still there"
}
# messages_edit_row N TEXT: row N's message replaced by TEXT.
messages_edit_row() {
  local left top
  messages_wait_row "$1"
  read -r left top _ <<<"$(messages_number_box "$1")"
  click $((left + 100)) $((top + 6))
  type_into "$2"
}
# messages_length_of N: row N's length as "left top width height<TAB>units": the text on its row just left of
# its trash button.
messages_length_of() {
  local top
  top=$(messages_number_box "$1" | cut -d' ' -f2)
  [ -n "$top" ] || return 0
  awk -F'\t' -v top="$top" -v trash="$trash" '{ split($1, b, " ") }
    b[2] - top < 3 && top - b[2] < 3 && b[1] > 700 && $2 != trash { print; exit }' "$work/textmap.txt"
}
# messages_expect_length N UNITS COLOUR: row N's length reads UNITS, drawn amber (246, 180, 70) or in the faint
# grey (98, 98, 114).
messages_expect_length() {
  local shown=""
  for _ in $(seq 100); do
    shown=$(messages_length_of "$1")
    [ "${shown#*$'\t'}" = "$2" ] && break
    sleep 0.1
  done
  [ "${shown#*$'\t'}" = "$2" ] || fail "row $1's length reads \"${shown#*$'\t'}\", not $2"
  expect_tint "row $1's length $2" "$3" messages_length_box "$1" "$2"
}
# messages_length_box N UNITS: the box of row N's length while it reads UNITS.
messages_length_box() {
  local shown
  shown=$(messages_length_of "$1")
  [ "${shown#*$'\t'}" != "$2" ] || echo "${shown%%$'\t'*}"
}
messages_are() { expect_setting .messages "$1"; }
defaults='["Hey there!","Just vibing","Come say hi"]'

# The page may come with the messages of an earlier section: start from the defaults (a fresh
# program has them without a word in the settings file).
click_text "$(printf '\uE038')  Reset"  # pills are their icon and label in one text
messages_wait_row 3

# --- 29: "Rotate messages" ---------------------------------------------------------------------------
# With the status line gone the song line comes first; back on, a message stands before it.
mark_dump
click_from "Rotate messages" 631 12
expect_setting .show_status false
expect_chatbox '^▶ '
step rotation-off
mark_dump
click_from "Rotate messages" 631 12
expect_setting .show_status true
expect_chatbox '^(Hey there!|Just vibing|Come say hi)¶▶ '

# --- 30: "Switch every" and its estimate (updates of at least 1.5 s) --------------------------------
read -r left top width _ <<<"$(text_box "Switch every")"
field_x=$((left + width + 36))
field_y=$((top + 12))
interval=$(setting .interval_secs)
# messages_drag_field DX: the field pressed, moved DX pixels in steps of 20, and released, each event
# seen by a frame before the next (the press must find the field hovered, the release end the moves).
messages_drag_field() {
  # shellcheck disable=SC2046
  drag_along "$field_x" "$field_y" $(seq 0 $(($1 > 0 ? 20 : -20)) "$1")
}
# Far past either end (0.25 a pixel) the value stops at the range's end, 60 or 1.
for case in "600 60" "-360 1"; do
  read -r dx value <<<"$case"
  messages_drag_field "$dx"
  expect_setting .rotate_every "$value"
  wait_text "updates (about $(awk -v n="$value" -v i="$interval" 'BEGIN { printf "%.0f", n * (i < 1.5 ? 1.5 : i) }')s)"
  step "switch-every-$value"
done

# --- 31, rotation: two messages, edited, reach VRChat in turn ---------------------------------------
messages_edit_row 1 "Alpha one"
messages_are '["Alpha one","Just vibing","Come say hi"]'
messages_expect_length 1 9 faint
messages_edit_row 2 "Beta two"
messages_are '["Alpha one","Beta two","Come say hi"]'
click_text "$trash" 3
messages_are '["Alpha one","Beta two"]'
messages_wait_no_row 3
step two-messages
# With a switch every update the status line alternates between the two from one text to the next.
mark_dump
messages_status_lines() { chatbox_texts | sed 's/¶.*//' | uniq | tr '\n' '|'; }
for _ in $(seq 200); do
  messages_status_lines | grep -qE '(^|\|)(Alpha one\|Beta two\|Alpha one|Beta two\|Alpha one\|Beta two)\|' && break
  sleep 0.1
done
messages_status_lines | grep -qE '(^|\|)(Alpha one\|Beta two\|Alpha one|Beta two\|Alpha one\|Beta two)\|' ||
  fail "the two messages did not take turns: $(messages_status_lines)"
# The length turns amber above 60 UTF-16 units.
sixty=$(printf 'x%.0s' $(seq 60))
messages_edit_row 2 "$sixty"
messages_are "[\"Alpha one\",\"$sixty\"]"
messages_expect_length 2 60 faint
xdotool type --delay 30 'y'
wait_frames
messages_are "[\"Alpha one\",\"${sixty}y\"]"
messages_expect_length 2 61 amber
step long-message

# --- 32, 33: trash down to no message, then "Add message" -------------------------------------------
click_text "$trash" 2
messages_are '["Alpha one"]'
click_text "$trash" 1
messages_are '[]'
wait_text "No messages yet."
messages_wait_no_row 1
step no-messages
mark_dump
click_text "$(printf '\uE3D4')  Add message"
messages_are '[""]'
messages_wait_row 1
wait_no_text "No messages yet."
step message-added
messages_edit_row 1 "Gamma"
messages_are '["Gamma"]'
expect_chatbox '^Gamma¶'

# --- 34: "Reset" -------------------------------------------------------------------------------------
click_text "$(printf '\uE038')  Reset"
messages_are "$defaults"
messages_wait_row 3
step reset

# --- 35: the text style chips: saved, the sample, the lengths and the chatbox follow -----------------
# The sample is the first message; Bold letters lie above U+FFFF and count two units each.
while IFS='|' read -r chip stored sample length; do
  mark_dump
  click_text "$chip"
  expect_setting .text_fx "\"$stored\""
  wait_text "$sample"
  messages_expect_length 1 "$length" faint
  expect_chatbox "^$sample¶" 10
  step "style-$stored"
done <<'EOF'
ꜱᴍᴀʟʟ ᴄᴀᴘꜱ|SmallCaps|ʜᴇʏ ᴛʜᴇʀᴇ!|10
Ｗｉｄｅ|Fullwidth|Ｈｅｙ　ｔｈｅｒｅ！|10
𝐁𝐨𝐥𝐝|Bold|𝐇𝐞𝐲 𝐭𝐡𝐞𝐫𝐞!|18
EOF
# A blank first message: the sample is the next one.
messages_edit_row 1 "   "
messages_are '["   ","Just vibing","Come say hi"]'
wait_text "𝐉𝐮𝐬𝐭 𝐯𝐢𝐛𝐢𝐧𝐠"
step sample-skips-blank

# As the later sections expect it: the defaults, Normal, a switch every 3 updates.
click_text "$(printf '\uE038')  Reset"
messages_are "$defaults"
click_text "Normal"
expect_setting .text_fx '"Normal"'
wait_text "Hey there!"
xdotool keydown ctrl
click "$field_x" "$field_y"  # a Ctrl+click makes the field a text edit
xdotool keyup ctrl
wait_frames
type_into 3
xdotool key Return
expect_setting .rotate_every 3
wait_text "updates (about $(awk -v i="$interval" 'BEGIN { printf "%.0f", 3 * (i < 1.5 ? 1.5 : i) }')s)"
step messages-done

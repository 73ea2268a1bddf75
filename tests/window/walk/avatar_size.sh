# Avatar size: the editor, the slider, the presets, live changes and Apply, the reset buttons and what
# VRChat reports (checklist rows 45 to 53). Leaves the size at the normal one and live changes on.
go_page 6 "Presets"

apply_label="$(glyph E182)  Apply"
back_label="$(glyph E038)  Back to normal"
current_label="$(glyph E03E)  Use my current size"
minus_icon=$(glyph E32A)
plus_icon=$(glyph E3D4)

# The height readout is the only text at 52 pt (over 40 px tall in the text map).
size_readout() {
  [ -f "$work/textmap.txt" ] || return 0
  awk -F'\t' '{ split($1, a, " ") } a[4] >= 40 && $2 ~ / c?m$/ { print $2; exit }' "$work/textmap.txt"
}
# size_expect_readout TEXT: waits until the readout (animated for 0.3 s) says TEXT.
size_expect_readout() {
  for _ in $(seq 100); do [ "$(size_readout)" = "$1" ] && return 0; sleep 0.1; done
  fail "the height reads \"$(size_readout)\", not \"$1\""
}
# size_row_value TITLE: the text on TITLE's line right of it (a status row's value, at its right end),
# as "left top width height<TAB>text".
size_row_value() {
  wait_text "$1"
  awk -F'\t' -v b="$(text_box "$1")" 'BEGIN { split(b, s, " ") }
    { split($1, a, " ") } a[2] - s[2] <= 3 && s[2] - a[2] <= 3 && a[1] > s[1] + s[3] { print; exit }' \
    "$work/textmap.txt"
}
# size_expect_row TITLE VALUE: waits until the status row TITLE shows VALUE.
size_expect_row() {
  for _ in $(seq 100); do [ "$(size_row_value "$1" | cut -f2)" = "$2" ] && return 0; sleep 0.1; done
  fail "\"$1\" shows \"$(size_row_value "$1" | cut -f2)\", not \"$2\""
}
# size_sent: the heights VRChat got since the last mark_dump, one a line.
size_sent() { tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | awk '$2 == "/avatar/eyeheight" { print $4 }'; }
# size_expect_sent METRES: waits until VRChat got exactly this height (oscdump writes six decimals).
size_expect_sent() {
  local digits=${1//./\\.}
  [[ $1 == *.* ]] && digits+='0*' || digits+='(\.0+)?'
  expect_dump " /avatar/eyeheight f $digits\$"
}
# size_expect_no_send: VRChat gets no height within ten frames and two seconds of the last mark_dump.
# Time as well as frames: a height held back by the 0.1 s pace between sends goes out on a later
# frame, and oscdump may print late on a busy machine.
size_expect_no_send() {
  wait_frames 10
  sleep 2
  [ -z "$(size_sent)" ] || fail "VRChat got a height it should not have: $(size_sent | tr '\n' ' ')"
}
# format_length of the page, for heights read from oscdump.
size_format() {
  awk -v m="$1" 'BEGIN { if (m < 1) printf(m * 100 >= 10 ? "%.0f cm\n" : "%.1f cm\n", m * 100)
                         else printf(m < 10 ? "%.2f m\n" : "%.1f m\n", m) }'
}
# size_expect_near METRES TARGET: the height lies within 3 % of TARGET and has at most 3 digits.
size_expect_near() {
  awk -v v="$1" -v t="$2" 'BEGIN { r = sprintf("%.3g", v) + 0; exit !(v > t * 0.97 && v < t * 1.03 && (v - r) ^ 2 < (1e-6 * v) ^ 2) }' ||
    fail "the slider set $1, not about $2 with three digits"
}
# size_expect_shown_as_sent [SENDS]: waits until VRChat got at least SENDS different heights (1 unless
# given) since the last mark_dump and the readout shows the last of them; prints that height.
size_expect_shown_as_sent() {
  local sent=""
  for _ in $(seq 100); do
    sent=$(size_sent | tail -n 1)
    [ -n "$sent" ] && [ "$(size_sent | sort -u | wc -l)" -ge "${1:-1}" ] &&
      [ "$(size_readout)" = "$(size_format "$sent")" ] && { echo "$sent"; return 0; }
    sleep 0.1
  done
  fail "the height reads \"$(size_readout)\" after VRChat got $(size_sent | tr '\n' ' ')"
}

# The slider's track runs from the left edge of its "1 cm" label to the right edge of its "100 m"
# label, 16 px above the labels' top (the knob's line). The slider takes presses 10 px beyond both
# ends, where they count as the end itself.
# size_track T [DX]: the point at T (0..1) along the track, moved DX px.
size_track() {
  local left right top
  read -r left top _ _ <<<"$(text_box "1 cm")"
  right=$(text_box "100 m" | awk '{ print $1 + $3 }')
  awk -v l="$left" -v r="$right" -v y="$top" -v t="$1" -v dx="${2:-0}" \
    'BEGIN { printf "%d %d\n", l + t * (r - l) + dx, y - 16 }'
}
# The number field lies between the − and + buttons, so its middle is halfway between their icons.
size_field() {
  awk -v a="$(text_centre "$minus_icon")" -v b="$(text_centre "$plus_icon")" \
    'BEGIN { split(a, m, " "); split(b, p, " "); printf "%d %d\n", (m[1] + p[1]) / 2, m[2] }'
}
# size_type_height TEXT SHOWN: a Ctrl+click turns the number field into an edit (as a double click
# does, which slow frames can take for two single clicks); TEXT replaces its value, and the readout must
# then say SHOWN. A click that left the field as it was is tried again.
size_type_height() {
  for _ in 1 2 3; do
    xdotool keydown ctrl
    # shellcheck disable=SC2046
    click $(size_field)
    xdotool keyup ctrl
    wait_frames
    type_into "$1"
    xdotool key Return
    for _ in $(seq 100); do [ "$(size_readout)" = "$2" ] && return 0; sleep 0.1; done
  done
  size_expect_readout "$2"
}
# The "Change size live" switch sits at the right end of its row, which is the right end of the
# status rows' values; its middle lies 21 px left of that edge and 13 px below the title's top.
size_live_switch() {
  local right
  right=$(size_row_value "Scaling in this world" | awk '{ print $1 + $3 }')
  awk -v b="$(text_box "Change size live")" -v r="$right" 'BEGIN { split(b, a, " "); printf "%d %d\n", r - 21, a[2] + 13 }'
}

# Row 53, before VRChat reported anything: waiting, scaling unknown, no "Use my current size".
size_expect_readout "1.60 m"
wait_text "1.00× your normal size"
size_expect_row "Your size in VRChat" "Waiting for VRChat…"
size_expect_row "Scaling in this world" "Unknown"
wait_text "Some worlds limit or force a size; VRChat then snaps you back to what the world allows."
[ -z "$(text_box "$current_label")" ] || fail "\"Use my current size\" shows before VRChat reported a size"
[ -z "$(text_box "$apply_label")" ] || fail "\"Apply\" shows while live changes are on"
step size

# Row 46: + and − multiply and divide by 1.25 to three digits, and each sends at once (live is on).
for case in "$plus_icon 2.00 2" "$plus_icon 2.50 2.5" "$minus_icon 2.00 2" "$minus_icon 1.60 1.6" \
  "$minus_icon 1.28 1.28"; do
  read -r icon shown sent <<<"$case"
  mark_dump
  click_text "$icon"
  size_expect_readout "$shown m"
  size_expect_sent "$sent"
done
wait_text "1.25× smaller than normal"
step size-steps

# Row 47: the number field, kept within 0.01 to 100; at 100 the + button does nothing.
mark_dump
size_type_height 3.5 "3.50 m"
size_expect_sent 3.5
mark_dump
size_type_height 250 "100.0 m"
size_expect_sent 100
step size-field
mark_dump
click_text "$plus_icon"
size_expect_no_send
size_expect_readout "100.0 m"

# Rows 45 and 53: the slider's left end is 1 cm, with VRChat's warning below the slider; there −
# does nothing.
warning="Below 10 cm VRChat shows a warning on your screen: it officially supports 0.1 m to 100 m."
mark_dump
# shellcheck disable=SC2046
click $(size_track 0 -5)
size_expect_readout "1.0 cm"
size_expect_sent 0.01
wait_text "$warning"
step size-warning
mark_dump
click_text "$minus_icon"
size_expect_no_send
size_expect_readout "1.0 cm"
# Its middle is about 1 m on the logarithmic scale, sent as shown.
mark_dump
# shellcheck disable=SC2046
click $(size_track 0.5)
sent=$(size_expect_shown_as_sent)
size_expect_near "$sent" 1
wait_no_text "$warning"
# A drag from there to the 10 m tick sends while it moves.
mark_dump
read -r from_x from_y <<<"$(size_track 0.5)"
read -r to_x _ <<<"$(size_track 0.75)"
# Each event is seen by a frame before the next; the 0.1 s pace between sends is kept by time, so at
# least 0.1 s lies between two moves as well.
xdotool mousemove --window "$window" "$from_x" "$from_y"
wait_frames
xdotool mousedown 1
wait_frames
for i in $(seq 1 10); do
  xdotool mousemove --window "$window" $((from_x + (to_x - from_x) * i / 10)) "$from_y"
  sleep 0.1
  wait_frames
done
xdotool mouseup 1
wait_frames
# A height while it moved: three different ones at least.
sent=$(size_expect_shown_as_sent 3)
size_expect_near "$sent" 10
step size-dragged

# Row 50: live changes off: saved, and "Apply" appears.
# shellcheck disable=SC2046
click $(size_live_switch)
expect_setting '.avatar_live' false
wait_text "$apply_label"
step size-live-off

# Rows 45 and 49 with live off: the slider and a preset change the height and send nothing...
mark_dump
# shellcheck disable=SC2046
click $(size_track 1 5)
size_expect_readout "100.0 m"
click_text "Tall · 2.5 m"
size_expect_readout "2.50 m"
size_expect_no_send
step size-preset-held
# ...until "Apply" (row 48).
mark_dump
click_text "$apply_label"
wait_text "Size set to 2.50 m"  # a toast, gone after 3 s: looked for first
size_expect_sent 2.5
step size-applied

# Row 51 with live off: "Back to normal" (1.6 m while VRChat reported nothing) sends all the same.
scroll_into_view "$back_label"
mark_dump
click_text "$back_label"
wait_text "Back to 1.60 m"  # a toast, gone after 3 s: looked for first
size_expect_sent 1.6
wait_text "1.00× your normal size"
expect_setting '.avatar_height' 1.6
step size-back-live-off

# Row 50: live changes on again: saved, "Apply" gone; a preset now sends at once (row 49).
# shellcheck disable=SC2046
click $(size_live_switch)
expect_setting '.avatar_live' true
wait_no_text "$apply_label"
mark_dump
click_text "Kaiju · 40 m"
size_expect_sent 40
size_expect_readout "40.0 m"
step size-preset-live

# Row 53: what VRChat reports about scaling in the world.
vrchat_reports /avatar/eyeheightscalingallowed i 0
size_expect_row "Scaling in this world" "Blocked by this world"
wait_text "This world turned avatar scaling off, so VRChat ignores size changes here."
step size-scaling-blocked
vrchat_reports /avatar/eyeheightscalingallowed T
size_expect_row "Scaling in this world" "Allowed"
wait_text "Some worlds limit or force a size; VRChat then snaps you back to what the world allows."

# Row 52: once VRChat reports a size, its first report is the normal size, and "Use my current size"
# takes the latest one without sending or a toast.
vrchat_reports /avatar/eyeheight f 1.5
size_expect_row "Your size in VRChat" "1.50 m"
wait_text "26.67× your normal size"
vrchat_reports /avatar/eyeheight f 0.75
size_expect_row "Your size in VRChat" "75 cm"
wait_no_text "Back to 1.60 m"
wait_no_text "Size set to 2.50 m"
scroll_into_view "$current_label"
mark_dump
click_text "$current_label"
wait_text "2.00× smaller than normal"
# A toast would show from the frame after the click for 3 s: looked for before the wait for a height.
wait_frames 3
! grep -aqP '\t(Size set to|Back to) ' "$work/textmap.txt" || fail "\"Use my current size\" showed a toast"
size_expect_no_send
step size-current

# Row 51 with live on: back to the first size VRChat reported.
mark_dump
click_text "$back_label"
wait_text "Back to 1.50 m"  # a toast, gone after 3 s: looked for first
size_expect_sent 1.5
wait_text "1.00× your normal size"
expect_setting '.avatar_height' 1.5
expect_setting '.avatar_live' true
step size-back

# Checks that VRChat got nothing it should not have (sourced by the walk sections that make them).
# Instead of a pause that may be too short for a busy machine, the walk sends oscdump a marker of its
# own and waits for that: datagrams to one port are queued in the order they were sent, so once the
# marker is printed, everything that the program sent before it is in oscdump's log.

# dump_caught_up: returns once oscdump has printed a marker sent to it now.
dump_markers=0
dump_caught_up() {
  dump_markers=$((dump_markers + 1))
  oscsend 127.0.0.1 "$VRCHAT_PORT" /walk/marker i "$dump_markers"
  wait_file_line "$work/oscdump.log" "^[0-9a-f]+\.[0-9a-f]+ /walk/marker i $dump_markers\$" 30 ||
    fail "oscdump never printed the walk's marker $dump_markers"
}
# sender_caught_up: returns once VRChat got a chatbox text sent after this call, so from a cycle of the
# sender that saw what the window had set by then (a cycle sends a change of the typing indicator
# before its text). Sending must be on. The wait is the sender's own interval: a time of the program's.
sender_caught_up() {
  local mark=$dump_mark
  dump_caught_up
  # The datagrams after the marker's line; the caller's mark is kept for what it checks next.
  dump_mark=$(grep -an " /walk/marker i $dump_markers\$" "$work/oscdump.log" | cut -d: -f1)
  expect_dump '^[0-9a-f]+\.[0-9a-f]+ /chatbox/input ' $(($(setting '.interval_secs // 1.5' | cut -d. -f1) + 15))
  dump_mark=$mark
}
# expect_no_dump PATTERN [WHAT]: no datagram since the last mark_dump matches PATTERN (grep -P), else
# fails saying WHAT. Called once whatever could match has been sent (dump_caught_up, sender_caught_up).
expect_no_dump() {
  ! tail -n +"$((dump_mark + 1))" "$work/oscdump.log" | grep -aqP "$1" || fail "${2:-VRChat got what it should not: $1}"
}

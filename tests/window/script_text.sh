#!/usr/bin/env bash
# Status messages in Arabic, in Hebrew and in Hebrew mixed with Latin in the real window under Xvfb:
# the Messages page and the live preview show each (screenshots script-text-*.png, to be looked at),
# and the text map says how each is drawn: Hebrew in visual order (right to left), Arabic letters
# joined and right to left, the Hebrew words of a Latin line turned inside it. Then, typed by the
# user, a status message and a quick message in those scripts are kept and sent exactly as typed,
# never in the form they are drawn in: the settings file and VRChat get the typed text byte for byte.
# The program starts without a locale, as for a user who has none.
#   script_text.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
source "$(dirname "$0")/lib.sh"

# The program with every LANG, LANGUAGE and LC_* variable removed (the script's own tools keep
# lib.sh's UTF-8 locale), checked in the running program's environment.
without_locale=$work/without-locale
printf '#!/usr/bin/env bash\nunset LANG LANGUAGE ${!LC_*}\nexec %q "$@"\n' "$program" >"$without_locale"
chmod +x "$without_locale"
expect_no_locale() {
  local found
  found=$(tr '\0' '\n' <"/proc/$program_pid/environ" | grep -E '^(LANG|LANGUAGE|LC_[A-Z_]+)=' || true)
  [ -z "$found" ] || fail "the program started with a locale: $found"
}

arabic='مرحبا بالعالم، لا تنسَ القهوة'
hebrew='שלום עולם, מה שלומך היום?'
mixed='Playing VRChat עם חברים (3 שעות) tonight'

# drawn_ok NAME DRAWN: whether DRAWN is how the text NAME is drawn (each rule catches drawing in the
# stored order, letters left unjoined, or letters lost to question marks).
drawn_ok() {
  case $1 in
    hebrew) [ "$2" = "$(printf '%s' "$hebrew" | rev)" ] ;;
    # Every letter in a joined (presentation) form, "لا" as its ligature, and the line's last letter,
    # the teh marbuta of القهوة, drawn first (leftmost).
    arabic) perl -CA -e 'my $d = shift; exit(($d !~ /[\x{0621}-\x{064A}]/ && $d =~ /\x{FEFB}/ &&
                                              $d =~ /^[\x{FE93}\x{FE94}]/) ? 0 : 1)' "$2" ;;
    # A Latin line: its Hebrew words turned inside it, the Latin ones left as they are.
    mixed) [[ $2 == "Playing VRChat "* && $2 == *" tonight" && $2 == *"$(printf 'חברים' | rev)"* &&
      $2 != *'חברים'* ]] ;;
  esac
}

start_display
start_vrchat_stand_in
n=0
for name in arabic hebrew mixed; do
  message=${!name}
  program_home="$work/home-$name"
  start_program "$without_locale" "$(vrchat_settings "\"show_time\": false,
\"messages\": [\"$message\", \"$arabic\", \"$hebrew\", \"$mixed\"]")" messages
  expect_no_locale
  # In the bubble and as the style sample (the rows are edits, which the text map leaves out).
  wait_still "$message" 30 2
  for i in 1 2; do
    drawn=$(drawn_form "$message" "$i")
    drawn_ok "$name" "$drawn" || fail "the $name message is drawn as \"$drawn\""
  done
  wait_settled  # the fades over, for the picture
  screenshot "script-text-$name"
  n=$((n + 1))
  [ "$name" = mixed ] || stop_program
done

# The mixed run goes on: sending on, VRChat gets the message as it was written, not as it is drawn.
settings_file="$home/appdata/OrvaneChatbox/config-v3.json"
click 118 758
expect_dump " /chatbox/input sTF \"\\Q$mixed\\E\" #T #F"

# A status message typed: Hebrew words after the first message's text.
typed_status=' שלום לכולם'
edit_message_end 1
type_text "$typed_status"
for _ in $(seq 300); do
  [ "$(jq -r '.messages[0]' "$settings_file" 2>/dev/null)" = "$mixed$typed_status" ] && break
  sleep 0.1
done
saved=$(jq -r '.messages[0]' "$settings_file" 2>/dev/null || true)
[ "$saved" = "$mixed$typed_status" ] || fail "the typed status message is saved as \"$saved\""
mark_dump
expect_dump " /chatbox/input sTF \"\\Q$mixed$typed_status\\E\" #T #F"

# A quick message typed in Arabic and posted with Enter: the banner holds it and VRChat gets it as
# typed.
typed_quick='مرحبا يا أصدقاء'
wait_still "Quick message"
read -r left top _ height <<<"$(text_box "Quick message")"
click $((left + 100)) $((top + height / 2 + 30))
type_text "$typed_quick"
mark_dump
xdotool key Return
expect_dump " /chatbox/input sTF \"\\Q$typed_quick\\E\" #T #F"
wait_text "Showing: $typed_quick"
drawn=$(drawn_form "Showing: $typed_quick")
[ "$drawn" != "Showing: $typed_quick" ] || fail "the banner draws the Arabic quick message unjoined: \"$drawn\""
wait_frames 3
screenshot script-text-typed
stop_program
saved=$(jq -r '.messages[0]' "$settings_file" 2>/dev/null || true)
[ "$saved" = "$mixed$typed_status" ] || fail "after the exit the status message is saved as \"$saved\""
echo "script_text_window: $n pages drawn right to left and joined; typed texts kept and sent as typed; screenshots in $shots"

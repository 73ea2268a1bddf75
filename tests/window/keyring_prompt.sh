#!/usr/bin/env bash
# A login saved sealed, and the desktop's keyring locked when the program starts: the program's key
# lookup raises the keyring's own unlock prompt (gcr-prompter, a real X client on the test's display)
# and the test types the password into it, as the user does. Afterwards the saved login must have
# come through: the keyring holds the key it held before, the session check with the saved cookie
# reaches the VRChat API stand-in, the window says who is signed in, and after a save the settings
# file's sealed value is the one it held or one that opens to the same cookie with that key.
#   keyring_prompt.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
mkdir -p "$shots"
source "$(dirname "$0")/lib.sh"
[ -n "${VRCHAT_API_STANDIN:-}" ] || fail "VRCHAT_API_STANDIN names no stand-in of the VRChat API"
[ -n "${COOKIE_KEY_TOOL:-}" ] || fail "COOKIE_KEY_TOOL names no tool for the program's cookie key"

cookie_value="authcookie_5e0c2b7a-saved-before-the-prompt"
password="keyring pw"  # typed into the prompt, so no line break in it
keyring_home="$work/keyring"
mkdir -p -m 700 "$keyring_home/run-make" "$keyring_home/run"
keyring_env=(HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/share" NO_AT_BRIDGE=1)

# --- an earlier session: the login keyring made with its password, the program's key in it ----------
env "${keyring_env[@]}" XDG_RUNTIME_DIR="$keyring_home/run-make" dbus-run-session -- sh -c '
  eval "$(printf "%s" "$1" | gnome-keyring-daemon --unlock --components=secrets)"
  "$2" seal "auth=$3" >"$4/sealed" && "$2" key >"$4/key"' keyring "$password" "$COOKIE_KEY_TOOL" \
  "$cookie_value" "$work" 2>"$work/keyring-make.log" || fail "could not make the keyring: $(cat "$work/keyring-make.log")"
sealed=$(cat "$work/sealed")
key_before=$(cat "$work/key")
[[ $sealed == sealed-v1:* ]] || fail "the tool sealed nothing: $sealed"

# --- this session: its own bus (the prompter is started on it, on this display), the keyring locked --
start_display
export "${keyring_env[@]}" XDG_RUNTIME_DIR="$keyring_home/run"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
[ -s "$work/bus" ] || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
eval "$(gnome-keyring-daemon --start --components=secrets </dev/null 2>>"$work/bus.log")"

"$VRCHAT_API_STANDIN" "$cookie_value" >"$work/api.url" 2>"$work/api.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/api.url" ] && break; sleep 0.1; done
[ -s "$work/api.url" ] || fail "the VRChat API stand-in never said its address"
export ORVANE_VRCHAT_API_BASE_URL
ORVANE_VRCHAT_API_BASE_URL=$(head -n 1 "$work/api.url")

settings_file="$work/home/appdata/OrvaneChatbox/config-v3.json"
start_vrchat_stand_in
start_program "$program" "{\"port\": $VRCHAT_PORT, \"vrc_cookie\": \"$sealed\"}" settings

# prompter_window: the visible window of the keyring's unlock prompt, found by its program: the one
# that holds the prompter's name on this test's bus. Nothing while there is none.
prompter_window() {
  local pid
  pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.gnome.keyring.SystemPrompter 2>/dev/null |
    sed -nE 's/^\(uint32 ([0-9]+),\)$/\1/p' || true)
  [ -z "$pid" ] || xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true
}

# The window draws while the prompt waits for the user.
prompt=""
for _ in $(seq 150); do
  prompt=$(prompter_window)
  [ -n "$prompt" ] && break
  sleep 0.1
done
[ -n "$prompt" ] || fail "the keyring's unlock prompt never showed"
wait_text "Waiting for your desktop's keyring…"
wait_text "Not signed in"
screenshot keyring_prompt_waiting
grep -q "auth/user" "$work/api.log" && fail "the saved login was checked before the keyring opened"

# The user types the password and presses Return.
xdotool windowfocus --sync "$prompt"
xdotool type --delay 40 "$password"
xdotool key Return
for _ in $(seq 100); do
  [ -n "$(prompter_window)" ] || break
  sleep 0.1
done
[ -z "$(prompter_window)" ] || fail "the prompt did not take the password"
wait_no_text "Waiting for your desktop's keyring…" 15

# The keyring answered: with the key it held, never a new one in its place.
key_after=$("$COOKIE_KEY_TOOL" key) || fail "the keyring holds no key after the prompt"
[ "$key_after" = "$key_before" ] || fail "the keyring's key was replaced"

# The saved cookie is opened and checked: the stand-in knows only that one, so a 200 means it came.
wait_file_line "$work/api.log" "^GET /api/1/auth/user 200" 15 ||
  fail "the saved login never reached the VRChat API; its log: $(cat "$work/api.log")"
wait_text "Signed in as Walker" 10
screenshot keyring_prompt_signed_in

# A change of a setting saves the file: the login stays sealed, with the same key.
xdotool windowfocus --sync "$window"
read -r left top _ height <<<"$(text_box "Notification sound")"
[ -n "$left" ] || fail "the notification sound switch is not on screen"
click $((left + 622)) $((top + height / 2 + 6))
for _ in $(seq 50); do
  [ "$(jq -r .notify_sound "$settings_file" 2>/dev/null)" = true ] && break
  sleep 0.1
done
[ "$(jq -r .notify_sound "$settings_file")" = true ] || fail "the settings file was not saved after the change"
saved=$(jq -r .vrc_cookie "$settings_file")
[[ $saved == sealed-v1:* ]] || fail "the settings file lost the sealed login: \"$saved\""
if [ "$saved" != "$sealed" ]; then
  [ "$("$COOKIE_KEY_TOOL" open "$saved")" = "auth=$cookie_value" ] ||
    fail "the saved login was sealed anew with another key"
fi
stop_program

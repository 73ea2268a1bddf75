#!/bin/sh
# Runs a test program three times against one real gnome-keyring (a private session bus each time,
# the keyrings in one throw-away home folder): unlocked, then locked, then unlocked again. The tests
# of each run are chosen by name: Unlocked.*, Locked*, UnlockedAgain.*. The locked run has no
# display, so the keyring's unlock prompt fails at once, as one that the user cancels.
set -eu
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p -m 700 "$home/run"

phase() {  # test names, "unlocked" or "locked"
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    dbus-run-session -- sh -c '
      if [ "$1" = unlocked ]; then
        eval "$(printf "pw\n" | gnome-keyring-daemon --unlock --components=secrets)"
      else
        eval "$(gnome-keyring-daemon --start --components=secrets </dev/null)"
      fi
      shift
      exec "$@"' keyring "$2" "$program" --gtest_filter="$1"
}

phase 'Unlocked.*' unlocked
phase 'Locked*' locked
phase 'UnlockedAgain.*' unlocked

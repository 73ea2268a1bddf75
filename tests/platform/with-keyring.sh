#!/bin/sh
# Runs a command against a real Secret Service: a private session bus with an unlocked
# gnome-keyring, its keyrings in a throw-away home folder.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p -m 700 "$home/run"
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run \
  dbus-run-session -- sh -c '
    eval "$(printf "pw\n" | gnome-keyring-daemon --unlock --components=secrets)"
    "$@"' keyring "$@"

#!/usr/bin/env bash
# The window tests' own guards against reaching the desktop: lib.sh fails a test whose X server made a
# socket file (one that any program on the machine could reach, or that could stand for the desktop's
# display), and one whose session still uses the session bus it was started from. Each guard is shown
# failing a small test that sources lib.sh, with a stand-in that breaks what the guard watches; the
# same small test passes without it.
#   lib_guards.sh PROGRAM SCREENSHOT_FOLDER   (neither is used)
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
if [ "${ORVANE_PRIVATE_NETWORK:-}" != "$(readlink /proc/self/ns/net)" ]; then
  exec "$root/scripts/in-private-network" bash "$(realpath "$0")" "$@"
fi
# A /tmp of this test's own: the broken X server below makes its socket folder and file there. A
# checkout that lies under /tmp itself (a CI clone) is bound back in from the machine's /tmp.
exec 8</tmp
mount -t tmpfs -o mode=1777 orvane-guards /tmp
case $root in
  /tmp/?*)
    top=${root#/tmp/}
    top=${top%%/*}
    mkdir "/tmp/$top"
    mount --no-canonicalize --bind "/proc/self/fd/8/$top" "/tmp/$top"
    ;;
esac
exec 8<&-

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir "$work/x" "$work/bus"
cat >"$work/probe.sh" <<PROBE
set -euo pipefail
source "$root/tests/window/lib.sh"
start_display
echo "display :\${DISPLAY#:} started"
PROBE

# probe [PATH_FIRST]: runs the small test with PATH_FIRST before PATH; its status, output in $work/out.
probe() {
  local status=0
  PATH="${1:+$1:}$PATH" bash "$work/probe.sh" >"$work/out" 2>&1 || status=$?
  echo "$status"
}

[ "$(probe)" = 0 ] && grep -q "started" "$work/out" || fail "the small test fails as it is: $(cat "$work/out")"

# An Xvfb that listens on a socket file too, as it does by default.
cat >"$work/x/Xvfb" <<'XVFB'
#!/usr/bin/env bash
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = -nolisten ] && [ "${2:-}" = unix ]; then shift 2; continue; fi
  args+=("$1")
  shift
done
exec /usr/bin/Xvfb "${args[@]}"
XVFB
chmod +x "$work/x/Xvfb"
[ "$(probe "$work/x")" != 0 ] || fail "a display with a socket file was taken: $(cat "$work/out")"
grep -q "the X server made /tmp/.X11-unix/X" "$work/out" || fail "the failure does not name the socket file: $(cat "$work/out")"
echo "lib.sh: an X server that made a socket file fails the test"

# A session whose bus is the one it was started from: dbus-run-session that starts no bus of its own.
# The bus "started from" is a bus of this test's.
{ read -r DBUS_SESSION_BUS_ADDRESS && read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS
trap 'kill "$bus_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cat >"$work/bus/dbus-run-session" <<'SESSION'
#!/usr/bin/env bash
while [ $# -gt 0 ] && [ "$1" != -- ]; do shift; done
shift
DBUS_SESSION_BUS_ADDRESS=$ORVANE_CALLER_BUS exec "$@"
SESSION
chmod +x "$work/bus/dbus-run-session"
[ "$(probe)" = 0 ] || fail "the small test fails when started from a session bus: $(cat "$work/out")"
[ "$(probe "$work/bus")" != 0 ] || fail "a session on the bus it was started from was taken: $(cat "$work/out")"
grep -q "uses the session bus it was started from" "$work/out" || fail "the failure does not say why: $(cat "$work/out")"
echo "lib.sh: a session on the bus it was started from fails the test"

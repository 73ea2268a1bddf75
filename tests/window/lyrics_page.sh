#!/usr/bin/env bash
# The Lyrics page of the real program under Xvfb while a song plays: mpv (with mpv-mpris) plays a
# tagged FLAC on a private session bus, the lyrics come from the loopback stand-in service (its
# program in LYRICS_STANDIN), and the screen is captured part-way through a line (lyrics-synced.png),
# then the Home page (home-playing.png).
#   LYRICS_STANDIN=PATH lyrics_page.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
mkdir -p "$shots"
private_bus=1
source "$(dirname "$0")/lib.sh"
[ -n "${LYRICS_STANDIN:-}" ] || fail "LYRICS_STANDIN names no stand-in of the lyrics service"
standin=$(realpath "$LYRICS_STANDIN")

"$standin" >"$work/standin.url" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/standin.url" ] && break; sleep 0.1; done
export ORVANE_LYRICS_BASE_URL=$(head -n 1 "$work/standin.url")

start_display

sox -n -r 8000 -c 1 --comment "TITLE=Midnight Lines" --comment "ARTIST=Test Artist" \
  --comment "ALBUM=Loopback" "$work/song.flac" synth 200 sine 330 vol 0.1
mpv --no-config --no-video --ao=null --idle=no --keep-open=yes --no-terminal \
  --script=/usr/lib/mpv-mpris/mpris.so --start=22 "$work/song.flac" >"$work/mpv.log" 2>&1 &
pids+=($!)

# shoot PAGE SECONDS NAME: the program on PAGE with no settings file, captured SECONDS after its
# window showed, then closed.
shoot() {
  start_program "$program" "" "$1"
  sleep "$(awk -v s="$2" 'BEGIN { print s - 1.5 }')"  # start_program waited 1.5 s of it
  screenshot "$3"
  stop_program
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Orvane Chatbox"' || break
    sleep 0.1
  done
}
shoot lyrics 4.2 lyrics-synced
shoot home 2.5 home-playing

for name in lyrics-synced home-playing; do
  spread=$(convert "$shots/$name.png" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s < 0.001) }' && fail "$name.png is blank"
  echo "lyrics_page: $shots/$name.png"
done

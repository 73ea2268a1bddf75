#!/usr/bin/env bash
# The Lyrics page of the real program under Xvfb while a song plays: mpv (with mpv-mpris) plays a
# tagged FLAC on a private session bus and the lyrics come from the loopback stand-in service (its
# program in LYRICS_STANDIN). The stand-in must be asked for that song by its title and artist, the
# page must show the song and its synced lines, and the Home page's Now playing card the song; each
# page is captured (lyrics-synced.png, home-playing.png).
#   LYRICS_STANDIN=PATH lyrics_page.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
mkdir -p "$shots"
source "$(dirname "$0")/lib.sh"
[ -n "${LYRICS_STANDIN:-}" ] || fail "LYRICS_STANDIN names no stand-in of the lyrics service"
standin=$(realpath "$LYRICS_STANDIN")

"$standin" >"$work/standin.url" 2>"$work/standin.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/standin.url" ] && break; sleep 0.1; done
[ -s "$work/standin.url" ] || fail "the lyrics stand-in never said its address"
export ORVANE_LYRICS_BASE_URL=$(head -n 1 "$work/standin.url")

start_display

sox -n -r 8000 -c 1 --comment "TITLE=Midnight Lines" --comment "ARTIST=Test Artist" \
  --comment "ALBUM=Loopback" "$work/song.flac" synth 200 sine 330 vol 0.1
mpv --no-config --no-video --ao=null --idle=no --keep-open=yes --no-terminal \
  --script=/usr/lib/mpv-mpris/mpris.so --start=22 "$work/song.flac" >"$work/mpv.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ "$(playerctl -p mpv status 2>/dev/null || true)" = Playing ] && break; sleep 0.1; done

# Lines the stand-in's song has (a line every 8 s; near the start at 0:22 the page lists several).
song_lines=("Streetlights hum a quiet tune" "君の名前を呼んだ夜" "오늘도 너를 생각해" "Hold on, the night is young"
  "星が降る街で" "사랑은 노래처럼 흘러가" "And the radio keeps playing" "Midnight lines, midnight lines")
# wait_song_line: waits until one of them is on screen.
wait_song_line() {
  local line
  for _ in $(seq 300); do
    for line in "${song_lines[@]}"; do [ -n "$(text_box "$line")" ] && return 0; done
    sleep 0.1
  done
  fail "no line of the song on the Lyrics page"
}

start_program "$program" "" lyrics
wait_text "Synced" 30
wait_text "Midnight Lines"
wait_text "Test Artist"
wait_song_line
grep -q '^GET /api/[a-z]* track_name=Midnight Lines artist_name=Test Artist$' "$work/standin.log" ||
  fail "the lyrics service was not asked for Midnight Lines by Test Artist: $(cat "$work/standin.log")"
screenshot lyrics-synced
stop_program

start_program "$program" "" home
wait_text "Midnight Lines" 30
wait_text "Test Artist  ·  Loopback"
screenshot home-playing
stop_program
echo "lyrics_page: $shots/lyrics-synced.png, $shots/home-playing.png"

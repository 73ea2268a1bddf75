#!/usr/bin/env bash
# The Avatars page on the real program under Xvfb, with oscdump standing in for VRChat, from a settings
# file with 3, 0 or 20 saved avatars ("ip"/"port" pointing at oscdump) and a VRChat log in the fake
# USERPROFILE. Each run checks the page's own texts (the count of saved avatars, or that there are
# none; with 3 or none, where they fit in the window, the players seen in the log) and one effect
# outside the window:
#  - 3 saved: the first tile's wear button sends "/avatar/change" with its id to oscdump;
#  - none saved: a seen player's "Open" asks for the player's page on vrchat.com;
#  - 20 saved, in the narrowest and in a wide window: a tile asks for its avatar's page.
# Each is captured as a screenshot.
#   avatars_page.sh PROGRAM SCREENSHOT_FOLDER
program=$(realpath "$1")
shots=$(realpath -m "${2:-screenshots}")
mkdir -p "$shots"
source "$(dirname "$0")/lib.sh"

start_display 2000x1000
start_vrchat_stand_in

# Settings with `count` saved avatars; the ids are real-looking ("avtr_" + hex and "-").
settings_json() {
  local count=$1
  local names=("Neon Fox" "Black Cat" "Robo Owl" "Aurora" "\u00dfeta Tester" "Kitsune" "Pixel Knight" "Moth"
               "Glacier" "Ember Wolf" "Tiny Chef" "Void Runner" "Marsh Frog" "Cosmo" "Lantern" "Paper Crane"
               "Rust Bot" "Willow" "Quartz" "Nimbus")
  {
    printf '{\n  "ip": "127.0.0.1",\n  "port": %s,\n  "avatars": [' "$VRCHAT_PORT"
    for ((i = 0; i < count; i++)); do
      [ "$i" -gt 0 ] && printf ','
      printf '\n    {"id": "avtr_%08x-1d2e-4f30-9a4b-%012x", "name": "%s"}' $((0x3a5b7c00 + i)) $((i * 7919)) \
        "${names[$((i % 20))]}"
    done
    printf '\n  ]\n}'
  }
}

# A VRChat log as VRChat writes it: the local player, players joining, avatar switches.
write_log() {
  local folder=$1/AppData/LocalLow/VRChat/VRChat
  mkdir -p "$folder"
  cat >"$folder/output_log_2026-12-17_10-00-00.txt" <<'EOF'
2026.12.17 10:00:01 Log        -  User Authenticated: Sam Player
2026.12.17 10:00:02 Log        -  Preforming post login checks for Sam Player (usr_0b7c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3)
2026.12.17 10:00:10 Log        -  [Behaviour] OnPlayerJoined Sam Player (usr_0b7c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3)
2026.12.17 10:00:11 Log        -  [Behaviour] OnPlayerJoined Kit Kat (usr_1a2b3c4d-5e6f-4a70-8b91-c2d3e4f5a6b7)
2026.12.17 10:00:12 Log        -  [Behaviour] OnPlayerJoined Rowan (usr_9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a)
2026.12.17 10:00:13 Log        -  [Behaviour] Switching Sam Player to avatar Neon Fox
2026.12.17 10:00:14 Log        -  [Behaviour] Switching Kit Kat to avatar Chibi Dragon
2026.12.17 10:00:15 Log        -  [Behaviour] Switching Rowan to avatar Forest Spirit
2026.12.17 10:00:16 Log        -  [Behaviour] Switching Mystery Guest to avatar Glass Robot
2026.12.17 10:00:17 Log        -  [Behaviour] Switching Kit Kat to avatar Space Otter
EOF
}

here=$(realpath "$(dirname "$0")")
source "$here/shared/avatar_tiles.sh"
# wait_saved COUNT: waits until the header says COUNT saved (its line cut short in a narrow window).
wait_saved() {
  for _ in $(seq 100); do grep -qP "\t$1 saved · click one" "$work/textmap.txt" 2>/dev/null && return 0; sleep 0.1; done
  fail "the header never said \"$1 saved\""
}

# The program on the Avatars page with `count` saved avatars, in a HOME of its own for `name`.
start_avatars_page() {
  local name=$1 count=$2
  program_home="$work/home-$name"
  write_log "$program_home/profile"
  start_program "$program" "$(settings_json "$count")" avatars
  xdotool windowmove "$window" 0 0
}
# expect_seen: the players of the log and their avatars are listed (below a few saved tiles; many
# push them out of the window).
expect_seen() {
  wait_text "· Rowan" 30
  wait_text "Forest Spirit"
  wait_text "· Kit Kat"
  wait_text "Space Otter"
}

# shoot NAME WIDTH HEIGHT: the window's area as it is now, kept as NAME.png.
shoot() {
  import -window root -crop "${2}x${3}+0+0" +repage "$shots/$1.png"
  echo "avatars_page: $shots/$1.png"
}

# expect_tile_opens SHORT_ID ID: a click on the tile's banner asks for the avatar's page.
expect_tile_opens() {
  : >"$work/opened"
  wait_still "$1"
  # shellcheck disable=SC2046
  click $(avatars_tile_point "$1" 60 -86)
  expect_opened "^$site/home/avatar/$2\$"
}

# 1. Wear from a tile: the first tile's wear button in the 1340 x 880 window.
start_avatars_page wear 3
wait_saved 3
expect_seen
wait_still "avtr_3a5b7c00"
# shellcheck disable=SC2046
click $(avatars_tile_button avtr_3a5b7c00 "$(glyph E670)")
expect_dump ' /avatar/change s "avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000"$'
echo "avatars_page: oscdump got $(grep '/avatar/change' "$work/oscdump.log")"
wait_text "Now wearing Neon Fox"
shoot avatars-worn-toast 1340 880
stop_program
[ ! -s "$work/opened" ] || fail "a web page was opened: $(cat "$work/opened")"

# 2. No saved avatars: the page says so; the players seen open on vrchat.com.
start_avatars_page empty 0
wait_text "No avatars yet. Wear one in VRChat, or add an avatar ID below."
expect_seen
! grep -qP '\t\d+ saved · ' "$work/textmap.txt" || fail "a count of saved avatars shows with none saved"
shoot avatars-0 1340 880
: >"$work/opened"
wait_still "· Rowan"
# shellcheck disable=SC2046
click $(avatars_seen_open Rowan)
expect_opened "^$site/home/user/usr_9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a\$"
stop_program

# 3. Many avatars in the narrowest and in a wide window.
start_avatars_page narrow 20
resize_window 1160 720 "Live preview"
wait_saved 20
wait_still avtr_3a5b7c00
shoot avatars-20-narrow 1160 720
expect_tile_opens avtr_3a5b7c00 avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000
stop_program

start_avatars_page wide 20
resize_window 2000 1000 "Live preview"
wait_saved 20
wait_still avtr_3a5b7c01
shoot avatars-20-wide 2000 1000
expect_tile_opens avtr_3a5b7c01 avtr_3a5b7c01-1d2e-4f30-9a4b-000000001eef
stop_program
echo "avatars_page: done"

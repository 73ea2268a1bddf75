#!/usr/bin/env bash
# The Avatars page on the real program under Xvfb, with oscdump standing in for VRChat:
#  - a settings file with three saved avatars and "ip"/"port" pointing at oscdump, and a VRChat log
#    in the fake USERPROFILE; the wear button of the first tile is clicked with xdotool and the
#    "/avatar/change" datagram must reach oscdump;
#  - screenshots of the page with 0, 3 and 20 saved avatars, in the narrowest and in a wide window.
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

# The program on the Avatars page with `count` saved avatars, in a HOME of its own for `name`.
start_avatars_page() {
  local name=$1 count=$2
  program_home="$work/home-$name"
  write_log "$program_home/profile"
  start_program "$program" "$(settings_json "$count")" avatars
}

# Captures the window's area after its size settled; retries while the capture is blank.
shoot() {
  local name=$1 width=$2 height=$3
  local spread=0
  for _ in $(seq 10); do
    sleep 1
    import -window root -crop "${width}x${height}+0+0" +repage "$shots/$name.png"
    spread=$(convert "$shots/$name.png" -format '%[fx:standard_deviation]' info:)
    awk -v s="$spread" 'BEGIN { exit !(s >= 0.001) }' && break
  done
  awk -v s="$spread" 'BEGIN { exit !(s >= 0.001) }' || fail "$name.png is blank"
  echo "avatars_page: $shots/$name.png"
}

# 1. Wear from a tile: the first tile's wear button in the 1340 x 880 window.
start_avatars_page wear 3
xdotool windowmove "$window" 0 0
shoot avatars-3 1340 880
# In this window the central column leaves 641 points for the tiles: three columns of 207, the first
# tile's top-left corner at (285, 161). Its wear button's middle is 22 left of its right edge and 66
# above its bottom.
wear_x=$((285 + 207 - 22))
wear_y=$((161 + 212 - 66))
xdotool mousemove --window "$window" "$wear_x" "$wear_y"
sleep 0.5
xdotool mousemove --window "$window" "$((wear_x + 1))" "$wear_y"
sleep 0.5
xdotool click --window "$window" 1
wait_file_line "$work/oscdump.log" '/avatar/change' || true
grep -q '/avatar/change s "avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000"' "$work/oscdump.log" ||
  fail "no /avatar/change datagram for the first tile: $(cat "$work/oscdump.log")"
echo "avatars_page: oscdump got $(grep '/avatar/change' "$work/oscdump.log")"
sleep 0.4
shoot avatars-worn-toast 1340 880
stop_program
[ ! -e "$work/opened" ] || fail "a web page was opened: $(cat "$work/opened")"

# 2. Empty, and many avatars in a narrow and in a wide window.
start_avatars_page empty 0
xdotool windowmove "$window" 0 0
shoot avatars-0 1340 880
stop_program

start_avatars_page narrow 20
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1160 720
shoot avatars-20-narrow 1160 720
stop_program

start_avatars_page wide 20
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 2000 1000
shoot avatars-20-wide 2000 1000
stop_program
echo "avatars_page: done"

#!/usr/bin/env bash
# A preset chip on the Avatar size page, clicked in the real window, reaches VRChat as
# /avatar/eyeheight.
#   size_preset.sh PROGRAM SCREENSHOT_FOLDER
program=$1
shots=$2
source "$(dirname "$0")/lib.sh"

start_display
start_vrchat_stand_in
start_program "$program" "{\"ip\": \"127.0.0.1\", \"port\": $VRCHAT_PORT, \"avatar_height\": 1.6}" avatar

wait_still "Titan · 100 m"
click_text "Titan · 100 m"
wait_for_line ' /avatar/eyeheight f 100(\.0+)?$'
screenshot size-titan
echo "size preset: sent"

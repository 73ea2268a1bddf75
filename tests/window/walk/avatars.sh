# Avatars: the saved tiles (search, open, wear, remove, tooltips), the add form, the avatars seen in
# the world and the public index link (checklist rows 36 to 44).
go_page 5 "Your avatars"
source "$here/shared/avatar_tiles.sh"

neon_id=avtr_3a5b7c00-1d2e-4f30-9a4b-000000000000
cat_id=avtr_3a5b7c01-1d2e-4f30-9a4b-000000001eef
crane_id=avtr_9c1d2e3f-4a5b-4c6d-8e7f-a0b1c2d3e4f5
saved_list="[{\"id\":\"$neon_id\",\"name\":\"Neon Fox\"},{\"id\":\"$cat_id\",\"name\":\"Black Cat\"}]"
add_label="$(glyph E3D4)  Add"
index_label="$(glyph E30C)  Search the public index"

avatars_hover() { xdotool mousemove --window "$window" "$1" "$2"; }
# avatars_type TEXT: typed into the edit that has the keyboard, returning once the window has taken
# every key (about one a frame: two frames for each and two more), so that a click after it cannot
# take the keyboard to another edit before the last keys.
avatars_type() {
  xdotool type --delay 30 -- "$1"
  wait_frames $((2 * ${#1} + 2))
}
# The edits show no text of their own in the text map. Measured on the 1340 x 880 window: the search
# field's middle lies 476 px right of and 12 px below the middle of "Your avatars" (at the right end
# of the header row); the add form's id edit's middle lies 379 px and its name edit's 126 px left of
# the middle of the "Add" button's text.
# avatars_form_crop FILE: a picture of both add edits (from 520 px left of that text's left edge to
# 22 px left of it, 7 px above its top to 21 px below), to compare the edits' look before and after.
avatars_form_crop() {
  local x y
  read -r x y _ _ <<<"$(text_box "$add_label")"
  import -window root -crop "498x28+$((x - 520))+$((y - 7))" +repage "$1"
}
# avatars_form_differs: how many pixels of the add edits differ from the picture taken before anything
# was typed.
avatars_form_differs() {
  local differ
  avatars_form_crop "$work/form-after.png"
  differ=$(compare -fuzz 5% -metric AE "$work/form-empty.png" "$work/form-after.png" null: 2>&1 || true)
  echo "${differ%% *}"
}

wait_text "avtr_3a5b7c00"
wait_text "avtr_3a5b7c01"
wait_text "2 saved · click one, or its button, to open it on vrchat.com"
wait_still "$add_label"
avatars_form_crop "$work/form-empty.png"
step avatars

# Row 40: the tooltips of a tile's bar and its buttons, each shown once the pointer rests there.
# While the pointer is on a tile, its overlay badge is a third "Open on vrchat.com" (after the two
# bars), so the bar's tooltip is the fourth; the tile's body has none, its badge says the words.
# avatars_tooltip X Y TEXT [N]: from the page's margin, where no tooltip shows, the pointer goes to
# X, Y; TEXT must then show for the Nth time.
avatars_tooltip() {
  avatars_hover 272 470
  for _ in $(seq 50); do [ -z "$(text_box "$3" "${4:-1}")" ] && break; sleep 0.1; done
  [ -z "$(text_box "$3" "${4:-1}")" ] || fail "\"$3\" stays on screen with the pointer off the tiles"
  avatars_hover "$1" "$2"
  wait_text "$3" 5 "${4:-1}"
}
# shellcheck disable=SC2046
avatars_tooltip $(avatars_tile_point avtr_3a5b7c01 60 -86) "Open on vrchat.com" 3
# A tooltip shows once the pointer has rested 0.15 s (the program's clock), drawn by the next frame.
sleep 0.5
wait_frames 10
[ -z "$(text_box "Open on vrchat.com" 4)" ] || fail "the tile's body shows a tooltip over its badge"
step avatars-hover-tile
# shellcheck disable=SC2046
avatars_tooltip $(avatars_tile_point avtr_3a5b7c01 60 43) "Open on vrchat.com" 4
step avatars-hover-bar
# shellcheck disable=SC2046
avatars_tooltip $(avatars_tile_button avtr_3a5b7c01 "$(glyph E670)") "Wear it now, without the website"
step avatars-hover-wear
# shellcheck disable=SC2046
avatars_tooltip $(avatars_tile_button avtr_3a5b7c01 "$(glyph E4A6)") "Remove from this list"
step avatars-hover-remove

# Row 36: the search filters the tiles live, by name (blanks and letter case left aside), then by id.
click_text "Your avatars" 1 476 12
avatars_type '  CAT '
wait_no_text "avtr_3a5b7c00"
wait_text "avtr_3a5b7c01"
step avatars-search-name
ctrl_key a
avatars_type 7c00
wait_no_text "avtr_3a5b7c01"
wait_text "avtr_3a5b7c00"
ctrl_key a
avatars_type zebra
wait_text "No avatar matches your search."
wait_no_text "avtr_3a5b7c00"
step avatars-search-none
ctrl_key a
xdotool key BackSpace
wait_text "avtr_3a5b7c00"
wait_text "avtr_3a5b7c01"
wait_no_text "No avatar matches your search."

# Row 37: the tile's body and its bar open the avatar's page.
: >"$work/opened"
# shellcheck disable=SC2046
click $(avatars_tile_point avtr_3a5b7c00 60 -86)
expect_opened "^$site/home/avatar/$neon_id\$"
: >"$work/opened"
# shellcheck disable=SC2046
click $(avatars_tile_point avtr_3a5b7c01 60 43)
expect_opened "^$site/home/avatar/$cat_id\$"
step avatars-opened

# Row 38: wear sends the id to VRChat and toasts; it opens no page. VRChat then reports the avatar
# and the tile shows "Wearing".
: >"$work/opened"
mark_dump
# shellcheck disable=SC2046
click $(avatars_tile_button avtr_3a5b7c00 "$(glyph E670)")
wait_text "Now wearing Neon Fox"  # a toast, gone after 3 s: looked for first
expect_dump " /avatar/change s \"$neon_id\"\$"
step avatars-wear
[ ! -s "$work/opened" ] || fail "wearing opened a page: $(cat "$work/opened")"
vrchat_reports /avatar/change s "$neon_id"
wait_text "Wearing"
step avatars-wearing

# Row 41: an id that is too short is refused and both edits keep their text...
click_text "$add_label" 1 -379 0
avatars_type avtr_9c1d2e3f
click_text "$add_label" 1 -126 0
avatars_type "Paper Crane"
click_text "$add_label"
wait_text "That is not an avatar ID"
step avatars-add-refused
[ -z "$(text_box "Paper Crane")" ] || fail "a refused id made a tile"
[ "$(setting '.avatars | length')" = 2 ] || fail "a refused id changed the saved list: $(setting .avatars)"

# Row 42: ...so finishing the id is enough: the new tile comes first, named from the kept name edit,
# both edits are emptied (they look as before anything was typed) and the list is saved.
click_text "$add_label" 1 -379 0
xdotool key End
wait_frames
avatars_type "${crane_id#avtr_9c1d2e3f}"
click_text "$add_label"
wait_text "Avatar added"
wait_text "Paper Crane"
wait_text "3 saved · click one, or its button, to open it on vrchat.com"
[ "$(text_box avtr_9c1d2e3f | cut -d' ' -f1)" -lt "$(text_box avtr_3a5b7c00 | cut -d' ' -f1)" ] ||
  fail "the added avatar is not the first tile"
expect_setting '.avatars' "[{\"id\":\"$crane_id\",\"name\":\"Paper Crane\"},${saved_list#[}"
# The text map comes before its frame reaches the screen: the edits are looked at until they match.
for _ in $(seq 50); do
  differ=$(avatars_form_differs)
  [ "$differ" -le 20 ] 2>/dev/null && break
  sleep 0.2
done
[ "$differ" -le 20 ] 2>/dev/null || fail "the add form's edits were not emptied ($differ pixels differ)"
step avatars-added

# Row 39: remove takes the tile away at once and saves the list; it opens no page.
: >"$work/opened"
# shellcheck disable=SC2046
click $(avatars_tile_button avtr_9c1d2e3f "$(glyph E4A6)")
wait_no_text "avtr_9c1d2e3f"
wait_no_text "Paper Crane"
wait_text "2 saved · click one, or its button, to open it on vrchat.com"
expect_setting '.avatars' "$saved_list"
[ ! -s "$work/opened" ] || fail "removing opened a page: $(cat "$work/opened")"
step avatars-removed

# Row 43: players who join and switch while the program runs show up; "Open" goes to the player's
# page when the log gave the player's user id, else to a search for the player.
append_log "[Behaviour] OnPlayerJoined Rowan (usr_9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a)" \
  "[Behaviour] Switching Rowan to avatar Forest Spirit" \
  "[Behaviour] Switching Red Fox to avatar Glass Robot"
wait_text "· Rowan" 30
wait_text "· Red Fox" 30
wait_text "Forest Spirit"
wait_text "Glass Robot"
scroll_into_view "· Rowan"
# shellcheck disable=SC2046
avatars_hover $(avatars_seen_open Rowan)
wait_text "Open this player on vrchat.com"
step avatars-seen-player
: >"$work/opened"
# shellcheck disable=SC2046
click $(avatars_seen_open Rowan)
expect_opened "^$site/home/user/usr_9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a\$"
scroll_into_view "· Red Fox"
# shellcheck disable=SC2046
avatars_hover $(avatars_seen_open "Red Fox")
wait_text "Search this player on vrchat.com"
step avatars-seen-search
: >"$work/opened"
# shellcheck disable=SC2046
click $(avatars_seen_open "Red Fox")
expect_opened "^$site/home/search/users/Red%20Fox\$"

# Row 44: the walk leaves the index address at its default (https), so the button shows and opens
# the index's site: the address without its "/api/avatars".
index_url=$(jq -r '.index_url // empty' "$settings_file")
[ -n "$index_url" ] || fail "the settings file names no index address"
scroll_into_view "$index_label"
: >"$work/opened"
click_text "$index_label"
index_site=${index_url%/api/avatars}
expect_opened "^${index_site//./\\.}\$"
step avatars-index

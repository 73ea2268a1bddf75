# Finding the Avatars page's controls in the text map (sourced by the tests of that page): the saved
# tiles by their short ids and the seen rows by their players.
site=https://vrchat\\.com
open_label="$(glyph E5DE)  Open"

# A tile is found by its short id (its small second line, "avtr_" and 8 hex digits), which nothing
# else on the page shows. The short id's top-left corner lies 11 px right of the tile's left edge and
# 139 px below its top; the banner spans the tile's top 106 px and the "Open on" bar lies 166 to 198 px
# below its top, so 86 px above the short id is the banner and 43 px below it the bar.
# avatars_tile_point SHORT_ID DX DY: the point DX, DY from the short id's top-left corner.
avatars_tile_point() {
  wait_text "$1"
  awk -v b="$(text_box "$1")" -v dx="$2" -v dy="$3" 'BEGIN { split(b, a, " "); printf "%d %d\n", a[1] + dx, a[2] + dy }'
}
# avatars_tile_button SHORT_ID GLYPH: the middle of the tile's button with this icon (wear or remove),
# the nearest such icon right of the short id on its line.
avatars_tile_button() {
  wait_text "$1"
  awk -F'\t' -v b="$(text_box "$1")" -v g="$2" 'BEGIN { split(b, s, " ") }
    $2 == g { split($1, a, " ")
      if (a[2] - s[2] <= 3 && s[2] - a[2] <= 3 && a[1] > s[1] && (best == "" || a[1] < x)) {
        x = a[1]; best = sprintf("%d %d", a[1] + a[3] / 2, a[2] + a[4] / 2) } }
    END { print best }' "$work/textmap.txt"
}
# avatars_seen_open PLAYER: the middle of the "Open" button on the seen row of PLAYER, whose name is
# written "· PLAYER" on the same line.
avatars_seen_open() {
  wait_text "· $1"
  awk -F'\t' -v b="$(text_box "· $1")" -v open="$open_label" 'BEGIN { split(b, s, " ") }
    $2 == open { split($1, a, " ")
      if (a[2] - s[2] <= 3 && s[2] - a[2] <= 3) { printf "%d %d\n", a[1] + a[3] / 2, a[2] + a[4] / 2; exit } }' \
    "$work/textmap.txt"
}

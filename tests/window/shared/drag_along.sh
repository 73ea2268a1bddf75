# drag_along X Y DX...: a drag along the row Y, pressed at X+DX of the first DX, moved through the
# others and let go at the last; the press, each move and the release seen by frames of the program's
# before the next (sourced by the walk sections that drag sliders and drag fields).
drag_along() {
  local x=$1 y=$2 dx=$3
  shift 3
  xdotool mousemove --window "$window" $((x + dx)) "$y"
  wait_frames
  xdotool mousedown 1
  wait_frames
  for dx in "$@"; do
    xdotool mousemove --window "$window" $((x + dx)) "$y"
    wait_frames
  done
  xdotool mouseup 1
  wait_frames
}

#!/usr/bin/env bash
# Takes docs/velmaro.png: the main window after the syntactic analysis of a
# short program, on a virtual X display. Needs a release build and the
# xvfb, xdotool and imagemagick packages; xvfb-run starts the display:
#
#   xvfb-run -a -s "-screen 0 1024x768x24" bash docs/screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."

./build/release/app/velmaro 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
win=$(xdotool search --sync --name '^VELMARO$' | head -n 1)
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$win")"
# Clicks at a point of the window; with no window manager on the display,
# the mouse is surer than the keyboard to reach the right widget.
click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep "${3:-0.6}"
}
click 32 9      # Archivo
click 45 30     # Nuevo
click 250 140   # the editor
xdotool type --delay 15 "$(printf 'int a = 1, b;\rfloat x = 2.5;\ra = a + c;\rb = ( a + 2 ) * 3;')"
click 95 9      # Compilar
click 130 30 1  # Análisis Léxico
click 95 9      # Compilar
click 130 52 1  # Análisis Sintáctico: an Error box, then the correction prompt
xdotool key Return
sleep 0.8
xdotool key Escape # No
sleep 0.8
import -window "$win" docs/velmaro.png

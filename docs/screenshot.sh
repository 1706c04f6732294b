#!/usr/bin/env bash
# Takes the README's pictures of the main window on a virtual X display with
# the openbox window manager: docs/velmaro-lexical.png after a lexical
# analysis that finds a foreign character, docs/velmaro.png after the
# syntactic analysis of the corrected program, docs/velmaro-finding.png with a
# pane line clicked and its explanation shown, docs/velmaro-notes.png with the
# notes of a statement that does nothing. Needs a release build and the
# xvfb, openbox, xdotool, x11-utils and imagemagick packages; xvfb-run starts
# the display:
#
#   xvfb-run -a -s "-screen 0 1024x768x24" bash docs/screenshot.sh
#
# SCALE=2 in front takes them at a device pixel ratio of 2 (use a screen of
# 1600x1200 then), into docs/velmaro-lexical@2x.png and docs/velmaro@2x.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${SCALE:-1}
suffix=$([ "$scale" = 1 ] && echo "" || echo "@${scale}x")

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
QT_SCALE_FACTOR=$scale ./build/release/app/velmaro 2>/dev/null &
pid=$!
trap 'kill "$pid" "$wm" 2>/dev/null || true' EXIT
win=$(xdotool search --sync --onlyvisible --name '^VELMARO$' | head -n 1)
sleep 1.5
# Where the window's client area is on the screen (xwininfo, unlike
# xdotool, counts the window manager's frame right).
X=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
# Clicks at a point of the window, in the window's own pixels.
click() {
  xdotool mousemove $((X + $1 * scale)) $((Y + $2 * scale)) click 1
  sleep "${3:-0.6}"
}
key() {
  xdotool key "$@"
  sleep 0.8
}
# The clean lexical check, then the syntactic analysis, whose correction
# prompt is answered No.
both_analyses() {
  click 95 9      # Compilar
  click 130 30 1  # Análisis Léxico: clean
  click 95 9      # Compilar
  click 130 52 1  # Análisis Sintáctico: an Error box, then the correction prompt
  key Return
  key Escape      # No
}
click 32 9      # Archivo
click 45 30     # Nuevo
click 250 140   # the editor
xdotool type --delay 15 "$(printf 'int a = 1, b;\rfloat x = 2.5;\ra = a + c # 2;\rb = ( a + 2 ) * 3;')"
click 95 9      # Compilar
click 130 30 1  # Análisis Léxico: an Error box, then the question
key Return
key Escape      # No
import -window "$win" "docs/velmaro-lexical$suffix.png"

click 95 9      # Compilar
click 130 74    # Modificar
key ctrl+Home Down Down End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type ";"  # line 3 is now a = a + c;
both_analyses
import -window "$win" "docs/velmaro$suffix.png"

# A pane line clicked: its subject selected in the held editor, and its
# explanation under the mouse. The tooltip is a window of its own: the
# picture is the screen's, around the main window.
click 200 316 1  # the first finding's line
xdotool mousemove $((X + 210 * scale)) $((Y + 317 * scale))
sleep 2
W=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
H=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
import -window root -crop "$((W + 200 * scale))x$((H + 300 * scale))+$X+$Y" \
  "docs/velmaro-finding$suffix.png"

# A statement without an operator added: after the syntactic analysis the
# line below the editor tells of its note, and a click on it shows the notes.
click 95 9      # Compilar
click 130 74    # Modificar
key ctrl+End
xdotool type "$(printf '\ra;')"
both_analyses
click 150 265 1.5  # the line below the editor
notes=$(xdotool search --sync --onlyvisible --name '^Notas$' | head -n 1)
NX=$(xwininfo -id "$notes" | awk '/Absolute upper-left X/ {print $4}')
NY=$(xwininfo -id "$notes" | awk '/Absolute upper-left Y/ {print $4}')
NW=$(xwininfo -id "$notes" | awk '/Width:/ {print $2}')
NH=$(xwininfo -id "$notes" | awk '/Height:/ {print $2}')
# The main window and the box over it, frames left out.
left=$((X < NX ? X : NX)) top=$((Y < NY ? Y : NY))
right=$((X + W > NX + NW ? X + W : NX + NW)) bottom=$((Y + H > NY + NH ? Y + H : NY + NH))
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" \
  "docs/velmaro-notes$suffix.png"

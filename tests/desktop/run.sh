#!/usr/bin/env bash
# Runs the desktop tests on a real X server of their own: Xvfb with the
# openbox window manager and a session bus carrying the accessibility bus,
# whatever display the caller has (none, in CI).
#
#   bash tests/desktop/run.sh path/to/velmaro [unittest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
shift

scratch=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if ! [ -s "$scratch/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR SESSION_MANAGER

# The window manager, with its own settings only.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

export VELMARO_BINARY="$binary"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Under AddressSanitizer: libxkbcommon-x11 hands strndup() buffers that are
# not NUL-terminated as the window connects to X, which the strict string
# checks of the sanitized build take for an overflow in the program.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

# The tests' report, without the buses' chatter as they start.
set +e
dbus-run-session -- bash -c '
  # Qt joins the accessibility bus only when it is there as the program starts.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec /usr/bin/python3 "$0" "$@"
' "$here/desktop_test.py" "$@" 2>&1 |
  grep -v -e "Failed to set fd limit" -e "Activating service" -e "Successfully activated" \
    -e "SpiRegistry daemon" -e "X connection to"
status=${PIPESTATUS[0]}
set -e
exit "$status"

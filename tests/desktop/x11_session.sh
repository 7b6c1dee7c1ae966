#!/usr/bin/env bash
# The desktop program on a real X server (run inside xvfb-run) under the window manager
# the scripts install, driven only through the X server as a person would: start it from
# the home folder on a fresh account, wait for its frame by title, open Help > Tips with
# the keyboard and check that its window is a dialog above the frame, then File > Exit.
# Checks afterwards: exit status 0, the private data folder, the frame's saved placement.
#   x11_session.sh PATH/TO/keyvora
set -euo pipefail
keyvora=$(realpath "$1")
scratch=$(mktemp -d)
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$scratch/err" ] && sed 's/^/  keyvora: /' "$scratch/err" >&2
  exit 1
}

export HOME=$scratch/home KEYVORA_CONFIG=$scratch/config TMPDIR=$scratch/tmp
export XDG_RUNTIME_DIR=$scratch/run QT_QPA_PLATFORM=xcb
unset KEYVORA_DATA XDG_DATA_HOME
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox >/dev/null 2>&1 &
wm=$!

# Waits (at most 30 s) for a window of the program with exactly this title; prints its id.
window_titled() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --all --pid "$program" --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
windows() { xdotool search --pid "$program" 2>/dev/null | wc -l; }
# Opens a menu of the frame with its Alt key, as a person would: the frame is activated
# first and the key pressed again while no menu pops up (the splash, which opens just after
# the frame, may hold the focus for a moment).
open_menu() {
  local shown
  shown=$(windows)
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$frame" 2>/dev/null || true
    xdotool key --clearmodifiers "$1"
    for _ in $(seq 20); do
      [ "$(windows)" -gt "$shown" ] && return 0
      sleep 0.1
    done
  done
  return 1
}

(cd "$HOME" && exec "$keyvora" >"$scratch/out" 2>"$scratch/err") &
program=$!
frame=$(window_titled Keyvora) || fail "no window titled Keyvora"
xprop -id "$frame" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_NORMAL ||
  fail "the frame is not a normal window"

# Help > Tips by the keyboard.
open_menu alt+h || fail "the Help menu did not open"
xdotool key --clearmodifiers t
about=$(window_titled About) || fail "Help > Tips opened no window titled About"
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "the tips window is not a dialog to the window manager"
owner=$(xprop -id "$about" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
[ -n "$owner" ] && [ $((owner)) -eq "$frame" ] || fail "the tips window is not above the frame"
xprop -id "$about" _MOTIF_WM_HINTS | grep -q . || fail "no window-manager hints on the dialog"

# File > Exit by the keyboard.
open_menu alt+f || fail "the File menu did not open"
xdotool key --clearmodifiers x
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "File > Exit did not end the program"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$scratch/err")"

[ "$(stat -c %a "$HOME/.local/share/keyvora")" = 700 ] || fail "the data folder is not private"
grep -qi '^\[Main\]' "$KEYVORA_CONFIG/KVR32.INI" || fail "the frame's placement was not saved"
echo "ok"

#!/usr/bin/env bash
# The desktop program on a real X server (run inside xvfb-run) under the window manager
# the scripts install, driven only through the X server as a person would: start it from
# the home folder on a fresh account, wait for its frame by title, open Help > Tips with
# the keyboard and check that its window is a dialog above the frame, then File > Exit.
# Checks afterwards: exit status 0, the private data folder, the frame's saved placement.
#   x11_session.sh PATH/TO/keyvora
set -euo pipefail
keyvora=$(realpath "$1")
source "$(dirname "$0")/x11_lib.sh"
start_keyvora "$keyvora"

# Help > Tips by the keyboard.
open_menu alt+h || fail "the Help menu did not open"
xdotool key --clearmodifiers t
about=$(window_titled About) || fail "Help > Tips opened no window titled About"
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "the tips window is not a dialog to the window manager"
owner=$(xprop -id "$about" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
[ -n "$owner" ] && [ $((owner)) -eq "$frame" ] || fail "the tips window is not above the frame"
xprop -id "$about" _MOTIF_WM_HINTS | grep -q . || fail "no window-manager hints on the dialog"

exit_by_file_menu

[ "$(stat -c %a "$data_folder")" = 700 ] || fail "the data folder is not private"
grep -qi '^\[Main\]' "$KEYVORA_CONFIG/KVR32.INI" || fail "the frame's placement was not saved"
echo "ok"

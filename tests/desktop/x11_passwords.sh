#!/usr/bin/env bash
# A person's first session with the desktop program, on a real X server (run inside
# xvfb-run) under the window manager the scripts install, driven only through the X
# server: start on a fresh account, open File > Passwords by its key (Ctrl+P), add a
# record through the form by typing, copy its password with the list's copy button and
# read it back from the system clipboard, leave by File > Exit. Afterwards the record is
# in the file exactly as typed (kvtool export).
#   x11_passwords.sh PATH/TO/keyvora PATH/TO/kvtool
set -euo pipefail
keyvora=$(realpath "$1")
kvtool=$(realpath "$2")
source "$(dirname "$0")/x11_lib.sh"
start_keyvora "$keyvora"

service="Mail Box"
url="https://mail.example.org/login"
name="alice@example.org"
password='Tr1cky-p@ss w0rd'

# Ctrl+P opens the list (a window inside the frame, not one of the X server's) for the only
# user, who has no password; Insert in the list then opens the form, a window of its own.
# The splash, which shows just after the frame, may take the focus for a moment and with it
# the Ctrl+P: the frame is activated and Ctrl+P pressed again until the form is seen.
# (At most about a minute: a loaded machine may take seconds to open the list.)
form=
for _ in 1 2 3 4 5; do
  focus_frame
  xdotool key --clearmodifiers ctrl+p
  for _ in $(seq 20); do
    xdotool key --clearmodifiers Insert
    form=$(window_titled "Add Password Information" 5) && break 2
  done
done
[ -n "$form" ] || fail "Ctrl+P then Insert opened no window titled Add Password Information"
xdotool windowactivate --sync "$form" 2>/dev/null || true

# Fields are reached by their prompts' Alt keys or by Tab, which passes over the paste and
# copy buttons. (Alt+N is both "&Name:" and the "&Notes" tab, so Name is reached by Tab.)
type_into() {
  xdotool key --clearmodifiers "$1"
  xdotool type --clearmodifiers --delay 15 "$2"
}
type_into alt+s "$service"
type_into Tab "$url"
type_into Tab "$name"
type_into alt+p "$password"
type_into alt+c "$password"
xdotool key --clearmodifiers alt+o
window_gone "Add Password Information" || fail "OK did not close the form"

# The list has the focus again, on the record just written: its "&Password" button copies
# the password, which another program then reads from the clipboard.
# (The frame is activated before each try: the window manager may leave the focus
# elsewhere when the form closes.)
copied=""
for _ in $(seq 40); do
  focus_frame
  xdotool key --clearmodifiers alt+p
  sleep 0.5
  copied=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$copied" = "$password" ] && break
done
[ "$copied" = "$password" ] || fail "the clipboard holds \"$copied\", not the password"

exit_by_file_menu

export_file=$scratch/passwords.csv
"$kvtool" export Passwords --dir "$data_folder" >"$export_file" ||
  fail "kvtool export Passwords failed"
# The one record, field by field as typed: the first user's, no notes, and the form's
# "Added" line in the more notes.
[ "$(grep -c . "$export_file")" -eq 2 ] || fail "not exactly one record: $(cat "$export_file")"
expected="Default User,$service,$url,$name,$password,$password,,\"Added "
record=$(sed -n 2p "$export_file")
[ "${record#"$expected"}" != "$record" ] || fail "the record is \"$record\", not \"$expected...\""
grep -qF "$password" "$scratch/out" "$scratch/err" && fail "the password was written to the output"
echo "ok"

# Shared by the desktop sessions: a fresh account in a scratch folder, the window manager
# the scripts install, the program started from the home folder, and waits on what the
# screen shows. Source it, then call start_keyvora PATH/TO/keyvora.
scratch=$(mktemp -d)
cleanup() {
  if [ -n "${program:-}" ]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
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
data_folder=$HOME/.local/share/keyvora

openbox >/dev/null 2>&1 &
wm=$!
# The window manager is up once it names its check window on the root window; a program
# started before that would map its windows unmanaged.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Waits (at most $2 tenths of a second, default 30 s) for a shown window of the program
# with exactly this title; prints its id.
window_titled() {
  local id
  for _ in $(seq "${2:-300}"); do
    id=$(xdotool search --all --onlyvisible --pid "$program" --name "^$1\$" 2>/dev/null |
      head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits (at most 30 s) until no shown window of the program has this title.
window_gone() {
  for _ in $(seq 300); do
    xdotool search --all --onlyvisible --pid "$program" --name "^$1\$" >/dev/null 2>&1 ||
      return 0
    sleep 0.1
  done
  return 1
}
# Brings the frame forward with the keyboard focus, as a click on its title would: asked of
# the window manager, and set directly when the window manager leaves the focus elsewhere.
focus_frame() {
  xdotool windowactivate --sync "$frame" 2>/dev/null || true
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ] ||
    xdotool windowfocus --sync "$frame" 2>/dev/null || true
}
# True while a menu of the program is shown (a drop-down or popup menu window).
menu_shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_MENU' && return 0
  done
  return 1
}
# Opens a menu of the frame with its Alt key, as a person would: the frame is activated
# first and the key pressed again while no menu shows (a loaded machine may take seconds).
open_menu() {
  for _ in $(seq 8); do
    focus_frame
    xdotool key --clearmodifiers "$1"
    for _ in $(seq 30); do
      menu_shown && return 0
      sleep 0.1
    done
  done
  return 1
}
# Starts the program from the home folder, as a desktop's menu does, and waits for its
# frame: the normal window titled Keyvora (the splash, also titled so, is frameless).
start_keyvora() {
  local id
  (cd "$HOME" && exec "$1" >"$scratch/out" 2>"$scratch/err") &
  program=$!
  frame=
  for _ in $(seq 300); do
    for id in $(xdotool search --all --onlyvisible --pid "$program" --name '^Keyvora$' \
      2>/dev/null); do
      xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL' &&
        frame=$id
    done
    [ -n "$frame" ] && return 0
    sleep 0.1
  done
  fail "no window titled Keyvora"
}
# File > Exit by the keyboard; the program must end with status 0.
exit_by_file_menu() {
  local status=0
  open_menu alt+f || fail "the File menu did not open"
  xdotool key --clearmodifiers x
  for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program" 2>/dev/null && fail "File > Exit did not end the program"
  wait "$program" || status=$?
  program=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

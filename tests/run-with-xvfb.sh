#!/usr/bin/env bash
# Runs one test program on the xcb platform under an X server of its own: Xvfb picks a free
# display number and reports it through a pipe (-displayfd), so test programs running side by
# side never share a display. With --window-manager first, openbox manages the windows (the
# test starts once it is up). With --tray after it, a system tray (trayer, holding the XEmbed tray
# selection) sits at the top right of the screen, as a desktop panel would. The server, the window
# manager and the tray are stopped when the run ends, however the test ended.
set -euo pipefail
window_manager=
tray=
if [ "${1:-}" = --window-manager ]; then
  window_manager=1
  shift
fi
if [ "${1:-}" = --tray ]; then
  tray=1
  shift
fi
tmp=$(mktemp -d)
xvfb_pid=
wm_pid=
tray_pid=
cleanup() {
  if [ -n "$tray_pid" ]; then
    kill "$tray_pid" 2>/dev/null || true
    wait "$tray_pid" 2>/dev/null || true
  fi
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 number <"$tmp/display"; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -n "$window_manager" ]; then
  # openbox runs its start-up command once it manages the screen. It reads its settings from a
  # home of its own, so the machine's defaults apply, not the user's key bindings and themes.
  mkfifo "$tmp/wm"
  mkdir "$tmp/wm-home"
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$tmp/wm-home" \
    openbox --sm-disable --startup "sh -c 'echo up > \"$tmp/wm\"'" >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  if ! read -r -t 20 _ <"$tmp/wm"; then
    echo "openbox did not start:" >&2
    cat "$tmp/openbox.log" >&2
    exit 1
  fi
fi
if [ -n "$tray" ]; then
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --SetPartialStrut false --expand false --transparent false >"$tmp/trayer.log" 2>&1 &
  tray_pid=$!
  # The tray's window appears once it holds the selection.
  if ! timeout 20 xdotool search --sync --classname trayer >/dev/null; then
    echo "trayer did not start:" >&2
    cat "$tmp/trayer.log" >&2
    exit 1
  fi
fi
# Not exec: this shell stays to stop the server.
"$@"

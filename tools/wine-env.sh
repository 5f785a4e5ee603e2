#!/bin/sh
# Starts or stops the private Wine environment of one build tree: a Wine
# prefix under <build>/wine/prefix, a persistent wineserver for it, and a
# private Xvfb display for Direct3D.
#   wine-env.sh start <build-dir>
#   wine-env.sh stop  <build-dir>
set -eu
action=$1
build=$(cd "$2" && pwd)
dir="$build/wine"
mkdir -p "$dir"
export WINEPREFIX="$dir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

case "$action" in
start)
  if [ ! -s "$dir/xvfb.pid" ] || ! kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
    rm -f "$dir/display"
    # -displayfd picks a free display number and writes it once the server
    # accepts connections.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    n=0
    while [ ! -s "$dir/display" ]; do
      n=$((n + 1))
      if [ $n -gt 100 ]; then echo "Xvfb did not start; see $dir/xvfb.log" >&2; exit 1; fi
      sleep 0.1
    done
  fi
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE" wineboot --init >"$dir/wineboot.log" 2>&1 || true
  fi
  # Keeps the server up between test programs, which saves a second each.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # already running is fine
  # Start Wine's helper processes now, with no pipe of the caller's attached.
  "$WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  echo "wine prefix $WINEPREFIX on display $DISPLAY"
  ;;
stop)
  "$WINESERVER" -k 2>/dev/null || true
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid" "$dir/display"
  fi
  ;;
*)
  echo "usage: $0 start|stop <build-dir>" >&2
  exit 2
  ;;
esac

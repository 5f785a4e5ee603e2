#!/bin/sh
# Runs a Windows program of a build tree under that tree's private Wine
# environment (see wine-env.sh), starting the environment when needed.
#   wine-run.sh <build-dir> <program.exe> [arguments...]
set -u
build=$(cd "$1" && pwd)
shift
dir="$build/wine"
if [ ! -s "$dir/display" ] || [ ! -f "$dir/prefix/system.reg" ] ||
   ! kill -0 "$(cat "$dir/xvfb.pid" 2>/dev/null || echo 0)" 2>/dev/null; then
  "$(dirname "$0")/wine-env.sh" start "$build" >/dev/null
fi
export WINEPREFIX="$dir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=":$(tr -d '\n' <"$dir/display")"
# Wine starts helper processes (services, devices, the desktop) that live on
# after the program and would inherit its output pipe, so a caller reading
# the pipe (CTest) would wait for them. The program's output goes through a
# file instead.
out=$(mktemp "$dir/run.XXXXXX")
rc=0
/usr/lib/wine/wine64 "$@" >"$out" 2>&1 </dev/null || rc=$?
cat "$out"
rm -f "$out"
exit $rc

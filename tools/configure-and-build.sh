#!/bin/sh
# Configures and builds the named build trees under build/:
#   host       Linux g++, unit tests and benchmarks
#   host-asan  Linux g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   win        mingw-w64 cross build of yoxi_shim_w64.dll and its Windows tests
#   host-tsan  Linux g++ with ThreadSanitizer (for the tests of shared tables)
#   host-rml   Linux g++ with the RmlUi presentation: needs an installed RmlUi 6
#              (with FreeType) whose prefix YOXI_RMLUI_PREFIX names
#   win-rml    the Windows build with the RmlUi presentation: needs RmlUi 6
#              and FreeType cross-built with mingw-w64 as static libraries
#              into one prefix, which YOXI_RMLUI_WIN_PREFIX names (docs/rmlui.md)
#   host-fuzz  Linux clang with libFuzzer, AddressSanitizer and
#              UndefinedBehaviorSanitizer: the fuzz targets of tests/fuzz
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
# Each tree is the configure preset of that name in CMakePresets.json.
cd "$root"
for tree in "$@"; do
  case "$tree" in
    host|host-asan|win|host-tsan|host-fuzz) ;;
    host-rml)
      if [ -z "${YOXI_RMLUI_PREFIX:-}" ]; then
        echo "host-rml: set YOXI_RMLUI_PREFIX to the prefix of an installed RmlUi 6" >&2; exit 2
      fi ;;
    win-rml)
      if [ -z "${YOXI_RMLUI_WIN_PREFIX:-}" ]; then
        echo "win-rml: set YOXI_RMLUI_WIN_PREFIX to the prefix of a mingw-w64 RmlUi 6" >&2; exit 2
      fi ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  cmake --preset "$tree" >/dev/null
  # The ThreadSanitizer build runs its test program to list the tests; like
  # the tests themselves, it runs without address randomization when the
  # system allows that (see run-tests.sh).
  run=""
  if [ "$tree" = host-tsan ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    run="setarch $(uname -m) -R"
  fi
  # shellcheck disable=SC2086
  $run cmake --build --preset "$tree"
done

#!/bin/sh
# Configures and builds the named build trees under build/:
#   host       Linux g++, unit tests and benchmarks
#   host-asan  Linux g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   win        mingw-w64 cross build of yoxi_shim_w64.dll and its Windows tests
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
for tree in "$@"; do
  case "$tree" in
    host) args="" ;;
    host-asan) args="-DYOXI_SANITIZE=address,undefined -DYOXI_BUILD_BENCHMARKS=OFF" ;;
    win) args="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake" ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$root/build/$tree" -G Ninja $args >/dev/null
  cmake --build "$root/build/$tree"
done

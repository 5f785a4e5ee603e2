#!/bin/sh
# Configures and builds the named build trees under build/:
#   host       Linux g++, unit tests and benchmarks
#   host-asan  Linux g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   win        mingw-w64 cross build of yoxi_shim_w64.dll and its Windows tests
#   host-tsan  Linux g++ with ThreadSanitizer (for the tests of shared tables)
#   host-rml   Linux g++ with the RmlUi presentation: needs an installed RmlUi 6
#              (with FreeType) whose prefix YOXI_RMLUI_PREFIX names
#   host-fuzz  Linux clang with libFuzzer, AddressSanitizer and
#              UndefinedBehaviorSanitizer: the fuzz targets of tests/fuzz
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
for tree in "$@"; do
  case "$tree" in
    host) args="" ;;
    host-asan) args="-DYOXI_SANITIZE=address,undefined -DYOXI_BUILD_BENCHMARKS=OFF" ;;
    win) args="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake" ;;
    host-tsan) args="-DYOXI_SANITIZE=thread -DYOXI_BUILD_BENCHMARKS=OFF" ;;
    host-rml)
      if [ -z "${YOXI_RMLUI_PREFIX:-}" ]; then
        echo "host-rml: set YOXI_RMLUI_PREFIX to the prefix of an installed RmlUi 6" >&2; exit 2
      fi
      args="-DCMAKE_PREFIX_PATH=$YOXI_RMLUI_PREFIX -DYOXI_REQUIRE_RMLUI=ON -DYOXI_BUILD_BENCHMARKS=OFF" ;;
    host-fuzz) args="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      -DYOXI_SANITIZE=address,undefined -DYOXI_BUILD_FUZZERS=ON
      -DYOXI_BUILD_TESTS=OFF -DYOXI_BUILD_BENCHMARKS=OFF" ;;
    *) echo "unknown build tree: $tree" >&2; exit 2 ;;
  esac
  # Every tree of the test command treats warnings as errors.
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$root/build/$tree" -G Ninja -DYOXI_WARNINGS_AS_ERRORS=ON $args >/dev/null
  # The ThreadSanitizer build runs its test program to list the tests; like
  # the tests themselves, it runs without address randomization when the
  # system allows that (see run-tests.sh).
  run=""
  if [ "$tree" = host-tsan ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    run="setarch $(uname -m) -R"
  fi
  # shellcheck disable=SC2086
  $run cmake --build "$root/build/$tree"
done

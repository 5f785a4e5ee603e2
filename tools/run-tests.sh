#!/bin/sh
# Builds and runs every test of both builds: host unit tests, the same under
# AddressSanitizer + UndefinedBehaviorSanitizer, the thread tests under
# ThreadSanitizer, the Windows tests, which load the real DLL under Wine, and
# every fuzz target for a short fixed time (clang build, libFuzzer); with
# YOXI_RMLUI_PREFIX set, also the build with the RmlUi presentation.
# Exits non-zero when any test fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-debian.sh"
"$root/tools/configure-and-build.sh" host host-asan win host-tsan host-fuzz

status=0
for tree in host host-asan win; do
  echo "=== tests of build/$tree"
  ctest --test-dir "$root/build/$tree" --output-on-failure -j2 || status=1
done
# The tests of the tables that several threads share, under ThreadSanitizer.
# Its shadow memory needs the usual address layout: where a kernel randomizes
# mappings more than it expects, running without address randomization
# (setarch -R) fixes that; where even that is not allowed, run plainly.
echo "=== thread tests of build/host-tsan"
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom="setarch $(uname -m) -R"; fi
# shellcheck disable=SC2086
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $norandom \
  ctest --test-dir "$root/build/host-tsan" --output-on-failure -j2 -R '^Concurrent' \
  --no-tests=error || status=1
# The RmlUi presentation, when an installed RmlUi 6 is named (CI does not).
if [ -n "${YOXI_RMLUI_PREFIX:-}" ]; then
  "$root/tools/configure-and-build.sh" host-rml
  echo "=== tests of build/host-rml (RmlUi from $YOXI_RMLUI_PREFIX)"
  ctest --test-dir "$root/build/host-rml" --output-on-failure -j2 || status=1
fi
# Each fuzz target runs about 30 seconds on a copy of its seed corpus
# (tests/fuzz/run_fuzzer.sh); a crash, sanitizer report or failed check fails.
echo "=== fuzz targets of build/host-fuzz"
ctest --test-dir "$root/build/host-fuzz" --output-on-failure -j2 -L fuzz --no-tests=error || status=1
if [ $status -ne 0 ]; then echo "SOME TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status

#!/bin/sh
# Builds and runs every test of both builds: host unit tests, the same under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the Windows tests, which
# load the real DLL under Wine. Exits non-zero when any test fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-debian.sh"
"$root/tools/configure-and-build.sh" host host-asan win

status=0
for tree in host host-asan win; do
  echo "=== tests of build/$tree"
  ctest --test-dir "$root/build/$tree" --output-on-failure -j2 || status=1
done
if [ $status -ne 0 ]; then echo "SOME TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status

#!/bin/sh
# Checks that every C++ file of the project follows .clang-format; names the
# files that do not and exits 1. Usage: check-format.sh [clang-format program]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=${1:-clang-format}
cd "$root"
files=$(find include src tests bench tools examples \( -name '*.h' -o -name '*.cpp' \) | sort)
# shellcheck disable=SC2086
if report=$("$format" --style=file --dry-run --Werror $files 2>&1); then
  echo "$(echo "$files" | wc -l) files follow .clang-format"
  exit 0
fi
echo "not formatted as .clang-format says (clang-format -i FILE):"
echo "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/  \1/p' | sort -u
exit 1

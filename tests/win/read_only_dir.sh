#!/bin/sh
# Prepares and removes the game directory of the read-only test: the example
# registry row and scene of the unwritable-directory test, in a directory
# marked immutable (chattr +i), in which no process, root included, can
# create a file. Where the file system does not support the mark, the
# directory stays writable and the test program skips its read-only case.
#   read_only_dir.sh setup   DIR
#   read_only_dir.sh cleanup DIR
set -eu
action=$1 dir=$2
# A directory left marked by an interrupted run.
if [ -d "$dir" ]; then chattr -i "$dir" 2>/dev/null || true; rm -rf "$dir"; fi
[ "$action" = cleanup ] && exit 0

mkdir -p "$dir/uiassets/scenes"
# The movie "123456789" (9 bytes, CRC-32 CBF43926) is the scene Menu.
printf 'Menu\t9\tCBF43926\t800\t600\t30\tmenu\r\n' >"$dir/uiassets/scenes.tsv"
printf 'N\t0\t-\t-\tPlay\t-\t2\t10\t20\t1\t1\r\nN\t0\t-\t-\tQuit\t-\t2\t10\t80\t1\t1\r\nV\tPlay\t-\tQuit\t-\t-\r\n' \
  >"$dir/uiassets/scenes/Menu.scene"
if chattr +i "$dir" 2>/dev/null; then
  echo "read-only game directory: $dir"
else
  echo "this file system cannot mark $dir read-only; the read-only case will be skipped"
fi

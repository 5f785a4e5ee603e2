#!/bin/sh
# Prepares and removes the game directory of the discovery test's links: in
# DIR, uiassets/discovered is a link to DIR-outside/bundles (a folder outside
# the game directory) and uiassets/discovered.tsv a link to
# DIR-outside/rows.tsv, which does not exist. Links are made on the Linux
# side, as a game directory unpacked from an archive would hold them.
#   linked_game_dir.sh setup   DIR
#   linked_game_dir.sh cleanup DIR
set -eu
action=$1 dir=$2
rm -rf "$dir" "$dir-outside"
[ "$action" = cleanup ] && exit 0
mkdir -p "$dir/uiassets" "$dir-outside/bundles"
ln -s "$dir-outside/bundles" "$dir/uiassets/discovered"
ln -s "$dir-outside/rows.tsv" "$dir/uiassets/discovered.tsv"

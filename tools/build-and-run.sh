#!/bin/sh
# Builds both flavours (host and Windows) and runs the main job: the game
# stand-in yoxi_play.exe loads yoxi_shim_w64.dll under Wine, plays the
# example game's main menu movie and prints the player's properties and the
# library's log.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-debian.sh"
"$root/tools/configure-and-build.sh" host win

# The example game directory is copied, so the log it writes stays out of the sources.
game="$root/build/game"
rm -rf "$game"
cp -r "$root/examples" "$game"
cp "$root/build/win/bin/yoxi_shim_w64.dll" "$root/build/win/bin/yoxi_play.exe" "$game/"
cd "$game"
"$root/tools/wine-run.sh" "$root/build/win" "$game/yoxi_play.exe" movies/MainMenu.swf 10
echo "main job done; the game directory with its log is $game"

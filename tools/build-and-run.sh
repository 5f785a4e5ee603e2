#!/bin/sh
# Builds both flavours (host and Windows) and runs the main job: yoxi_import
# turns the example game's movies into its scenes (registry rows, bundles,
# images), then the reference host yoxi_reference_host.exe plays the game's
# part under Wine: it loads
# yoxi_shim_w64.dll, creates a Direct3D 11 device, installs its GDraw table
# and a bitmap font (DejaVu Sans), plays the example game's main menu movie,
# moves the focus with a few key presses and writes the drawn frame to
# build/game/MainMenu.png. It prints the player's properties and the log.
# Before that it writes the author's preview of the same scene with its
# overlay (build/game/MainMenu-overlay*.png).
# With YOXI_RMLUI_WIN_PREFIX naming a mingw-w64 RmlUi prefix (docs/rmlui.md),
# the DLL comes from the win-rml tree instead, and YOXI_SHIM_RML=1 in the
# environment draws the menu through RmlUi.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-debian.sh"
win=win
if [ -n "${YOXI_RMLUI_WIN_PREFIX:-}" ]; then win=win-rml; fi
"$root/tools/configure-and-build.sh" host "$win"

# The example game directory is copied, so the log it writes stays out of the sources.
game="$root/build/game"
rm -rf "$game"
cp -r "$root/examples" "$game"
cp "$root/build/$win/bin/yoxi_shim_w64.dll" "$root/build/$win/bin/yoxi_reference_host.exe" "$game/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$game/"
# The scenes from the game's own movies: the rows, bundles and images are
# written anew; the author's lines of each bundle (the main menu's
# navigation) and the rows' descriptions are kept.
"$root/build/host/bin/yoxi_import" "$game" "$game/movies"
# The same face as the scene font of the RmlUi presentation.
mkdir -p "$game/uiassets/font"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$game/uiassets/font/Galvorine.ttf"
cd "$game"
# First the author's preview of the main menu, by name, without the movie
# file: the nodes' boxes, names, ids and navigation links over each frame,
# one frame per key press (MainMenu-overlay-001.png, ...). The main run
# below then writes the log anew.
"$root/tools/wine-run.sh" "$root/build/$win" "$game/yoxi_reference_host.exe" \
  --scene MainMenu --out MainMenu-overlay.png --font DejaVuSans.ttf --overlay --frames \
  --call "PlayButton:Init:Play:1" --call "OptionsButton:Init:Options:2" \
  --call "CreditsButton:Init:Credits:3" --call "QuitButton:Init:Quit:4" \
  --call "NewsButton:Init:News:5" --key down --key right >/dev/null
# As the game does: give the controls their labels and ids ("Init"), then
# press Down twice and Up once, which moves the focus from the first button.
"$root/tools/wine-run.sh" "$root/build/$win" "$game/yoxi_reference_host.exe" \
  --movie movies/MainMenu.swf --out MainMenu.png --font DejaVuSans.ttf \
  --display 1280x720 --ticks 10 \
  --call "TitleLabel:SetLabel:Main Menu" \
  --call "PlayButton:Init:Play:1" --call "OptionsButton:Init:Options:2" \
  --call "CreditsButton:Init:Credits:3" --call "QuitButton:Init:Quit:4" \
  --call "NewsButton:Init:News:5" \
  --call "Footer.VersionLabel:SetLabel:version 1.0" \
  --call "Footer.HintLabel:SetLabel:arrows move, Enter selects" \
  --key down --key down --key up
echo "main job done: the main menu as drawn is $game/MainMenu.png (log: $game/yoxi_shim.log);"
echo "  with the author's overlay: $game/MainMenu-overlay.png and one frame per key"

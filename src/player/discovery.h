// Discovery of unknown movies, for scene authors (YOXI_SHIM_DISCOVER=1; off
// by default, and then nothing of this runs).
//
// For each movie the registry does not know, a row skeleton goes into
// uiassets/discovered.tsv (once per movie: a row of the same name, or of the
// same size and CRC-32, already there is kept), and when its player is
// destroyed uiassets/discovered/<hint>.scene is written: the nodes the game
// made through value writes and method calls, as a bundle the library loads,
// headed by comments listing the method calls it received, the paths it read
// that held nothing and the other values it set. Nothing here throws or
// crashes on an unwritable directory: it logs a "discover: " line instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "player_record.h"

namespace shim {

// How the game handed the movie over.
enum class MovieSource { Memory, File };

// The name an unknown movie's files are written under: for a movie given by
// path, the file name without directory and extension; for one given in
// memory, "movie_<size>_<CRC>". Always a safe file name (discoveryFileName).
std::string discoveryHint(const std::string& gameHint, MovieSource source, std::uint32_t size,
                          std::uint32_t crc);

// `text` as a file name that stays in its directory on every system: only
// ASCII letters, digits, '-' and '_' (anything else becomes '_', so no path
// separator, "..", control character or drive letter remains), at most 64
// bytes, and not a Windows device name (CON, NUL, COM1, ...: prefixed with
// '_'). Empty text stays empty.
std::string discoveryFileName(std::string_view text);

// Called for an unknown movie at creation while discovery is on: gives the
// player its record and adds the movie's row to uiassets/discovered.tsv.
void startDiscovery(YoxiPlayer* player, const std::string& gameHint, MovieSource source,
                    std::uint32_t size, std::uint32_t crc);

// Called when a player with a record is destroyed, before its tree goes:
// writes uiassets/discovered/<hint>.scene.
void finishDiscovery(const YoxiPlayer& player);

// The text of the discovered bundle (what finishDiscovery writes).
std::string discoveredSceneText(const YoxiPlayer& player);

// The path of a discovered bundle: "uiassets/discovered/<hint>.scene".
std::string discoveredScenePath(const std::string& hint);

// Where the row skeletons go.
inline constexpr const char* kDiscoveredRowsPath = "uiassets/discovered.tsv";

}  // namespace shim

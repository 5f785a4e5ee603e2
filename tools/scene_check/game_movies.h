// The movie files of a game directory with their identities (size and
// CRC-32 of the first 4096 bytes), as the library would compute them when the
// game hands a movie over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct MovieFile {
    std::string path;  // relative to the game directory, '/' between folders
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
};

struct GameMovies {
    std::vector<MovieFile> movies;  // sorted by path
    // Files that look like movies but could not be read (relative paths).
    std::vector<std::string> unreadable;
    // True when the walk stopped at its entry bound before seeing every file.
    bool truncated = false;
};

// Every file under `gameDirectory` whose name ends in ".swf" (any case).
// Symbolic links to directories are not followed, and a linked file counts
// only when it resolves inside the game directory, so nothing outside it is
// read; files of 4 GiB and more are left out (the game hands movies over
// with a 32-bit size).
GameMovies findGameMovies(const std::string& gameDirectory);

}  // namespace authoring

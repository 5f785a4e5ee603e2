/*
 * Walks the game directory from its canonical root, keeps the regular files with the movie
 * extension and computes an identity for each. A file that passes the filters lands in exactly one
 * of two lists, depending on whether its head could be read. Both lists are sorted at the end
 * because a directory walk has no defined order.
 */
#include "game_movies.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "movie_identity.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Entries looked at before the walk gives up: far more than a game
// directory holds, and a bound on a directory made to be endless.
constexpr std::size_t kMaxEntries = 2000000;

bool hasMovieExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".swf";
}

// Whether `path` lies inside `root` (both canonical).
bool isInside(const fs::path& path, const fs::path& root) {
    // Comparing whole components rather than text keeps "/games/ab" from counting as inside
    // "/games/a".
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing separator of "dir/"
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

bool readIdentity(const fs::path& file, std::uintmax_t size, MovieFile& movie) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char head[4096];
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uintmax_t>(size, sizeof head));
    const std::size_t got = std::fread(head, 1, wanted, f);
    std::fclose(f);
    // A short read means the file shrank or failed after its size was taken, so size and CRC would
    // not belong together.
    if (got != wanted) return false;
    movie.size = static_cast<std::uint32_t>(size);
    // The full size is passed with a buffer of at most 4096 bytes, so movieCrc32 has to stop at
    // that prefix.
    movie.crc = shim::movieCrc32(head, movie.size);
    return true;
}

}  // namespace

GameMovies findGameMovies(const std::string& gameDirectory) {
    GameMovies out;
    std::error_code error;
    const fs::path base = gameDirectory.empty() ? fs::path(".") : fs::path(gameDirectory);
    // The root must be canonical because link targets are canonicalised before isInside compares
    // the two.
    const fs::path root = fs::canonical(base, error);
    if (error) return out;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    std::size_t entries = 0;
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (++entries > kMaxEntries) {
            out.truncated = true;
            break;
        }
        const fs::path& path = it->path();
        if (!hasMovieExtension(path)) continue;
        std::error_code statError;
        const fs::file_status link = it->symlink_status(statError);
        if (statError) continue;
        if (fs::is_symlink(link)) {
            const fs::path target = fs::canonical(path, statError);
            if (statError || !isInside(target, root)) continue;
        }
        if (!fs::is_regular_file(fs::status(path, statError)) || statError) continue;
        const std::uintmax_t size = fs::file_size(path, statError);
        // Checked before readIdentity narrows the size to 32 bits; a larger value would wrap to a
        // wrong identity.
        if (statError || size > 0xFFFFFFFFu) continue;
        MovieFile movie;
        // For a link this is the path of the link itself, not of its target.
        movie.path = path.lexically_relative(root).generic_string();
        if (readIdentity(path, size, movie)) {
            out.movies.push_back(std::move(movie));
        } else {
            // The path is still intact here, as only the other branch moves from `movie`.
            out.unreadable.push_back(movie.path);
        }
    }
    std::sort(out.movies.begin(), out.movies.end(),
              [](const MovieFile& a, const MovieFile& b) { return a.path < b.path; });
    std::sort(out.unreadable.begin(), out.unreadable.end());
    return out;
}

}  // namespace authoring

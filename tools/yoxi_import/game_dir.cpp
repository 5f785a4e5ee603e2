#include "game_dir.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "bundle_text_escapes.h"
#include "game_dir_writer.h"
#include "import_record.h"
#include "movie_identity.h"
#include "png_writer.h"
#include "reimport.h"
#include "scene_import.h"
#include "scene_registry.h"
#include "scene_row.h"
#include "swf_error.h"
#include "swf_movie.h"
#include "swf_raster.h"

namespace fs = std::filesystem;

namespace yoxi_import {
namespace {

// The first line of every bundle the importer writes: a comment naming the
// movie file (the writer escapes what could end the comment).
std::string headerLine(const std::string& movieFile) {
    return shim::commentLineText("yoxi_import: imported from " + movieFile +
                                 "; what you change or add in this file is kept when the movie "
                                 "is imported again");
}
const char kHeader[] = "# yoxi_import: imported from ";

// Whether a bundle's first line is the one an import of the movie file
// (by its name) wrote, in this version or an earlier one.
bool namesMovieFile(const std::string& firstLine, const std::string& file) {
    static const std::string kEarlier = "# yoxi_import checksum ";
    return firstLine == headerLine(file) ||
           (firstLine.compare(0, kEarlier.size(), kEarlier) == 0 &&
            firstLine.find(" (" + file + ";", kEarlier.size()) != std::string::npos);
}

// The first line of a file of the game directory ("" when it cannot be
// read, or lies outside); at most 4 KB of it.
std::string firstLineOf(const GameDirWriter& writer, const std::string& relative) {
    fs::path p;
    try {
        p = writer.place(relative);
    } catch (const std::exception&) {
        return "";
    }
    std::ifstream f(p, std::ios::binary);
    std::string line(4096, '\0');
    f.read(&line[0], static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(f.gcount()));
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A registry row through the scene-data writer, or the reason it cannot be.
std::string rowText(const shim::SceneRecord& row) {
    const shim::WrittenLine written = shim::writeRegistryLine(shim::RegistryLine{row});
    if (!written.ok()) {
        throw std::runtime_error("its row in uiassets/scenes.tsv cannot be written: " +
                                 written.refusal);
    }
    return written.text;
}

bool readFile(const fs::path& p, std::string& out) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return false;  // written over later, with a message
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// How a movie is named in the import record: relative to the game
// directory when it lies inside, else its full path.
std::string recordedMovieFile(const fs::path& gameDir, const std::string& movieFile) {
    const std::string root = fs::weakly_canonical(gameDir).string();
    const std::string p = fs::weakly_canonical(fs::absolute(movieFile)).string();
    if (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/') {
        return p.substr(root.size() + 1);
    }
    return p;
}

// The registry's lines and the scene row of the movie among them.
struct Registry {
    std::vector<std::string> lines;
    std::string eol = "\n";
    long row = -1;  // index into lines, or -1

    explicit Registry(const std::string& text) {
        if (text.find("\r\n") != std::string::npos) eol = "\r\n";
        lines = splitLines(text);
    }
    long find(const std::function<bool(const shim::SceneRecord&)>& match) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (shim::isSceneRow(lines[i]) && match(shim::parseSceneRow(lines[i]))) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }
    std::string text() const {
        std::string out;
        for (const std::string& l : lines) out += l + eol;
        return out;
    }
};

// The row to write: the movie's identity always; from the movie, what the
// author has not changed since the last import (`last`, the row the movie
// gave then); the author's name and stage in any case.
shim::SceneRecord mergedRow(const shim::SceneRecord& now, const shim::SceneRecord& movie,
                            const ImportEntry* last, bool force, std::string& kept) {
    shim::SceneRecord out = now;
    out.movieSize = movie.movieSize;
    out.crc = movie.crc;
    const bool stageAsGiven =
        last != nullptr && now.width == last->row.width && now.height == last->row.height;
    if (stageAsGiven) {
        out.width = movie.width;
        out.height = movie.height;
    } else if (now.width != movie.width || now.height != movie.height) {
        kept += "; kept your stage " + std::to_string(now.width) + "x" + std::to_string(now.height);
    }
    if (force || (last != nullptr && now.frameRate == last->row.frameRate)) {
        out.frameRate = movie.frameRate;
    } else if (now.frameRate != movie.frameRate) {
        char rate[32];
        kept += "; kept your frame rate " +
                std::string(rate, std::to_chars(rate, rate + sizeof rate, now.frameRate).ptr);
    }
    if (now.doc.empty() || (last != nullptr && now.doc == last->row.doc)) out.doc = movie.doc;
    return out;
}

std::string skippedText(const swf::SwfMovie& movie) {
    std::string s;
    for (const auto& k : movie.skipped) {
        s += (s.empty() ? "" : ", ") + k.first + " " + std::to_string(k.second);
    }
    return s.empty() ? "nothing" : s;
}

std::string symbolLine(const ImportedSymbol& s) {
    std::string l = "symbol " + s.name + " (character " + std::to_string(s.id) + "): ";
    if (s.path.empty()) return l + "draws nothing";
    l += s.path + (s.frames > 1 ? " (" + std::to_string(s.frames) + " frames)" : "") + ", " +
         std::to_string(s.width) + "x" + std::to_string(s.height) + ", registration point " +
         std::to_string(s.registrationX) + "," + std::to_string(s.registrationY);
    for (std::size_t i = 0; i < s.namedParts.size(); ++i) {
        l += (i == 0 ? ", named parts drawn in: " : ", ") + s.namedParts[i];
    }
    return l;
}

// The report's list of the named parts of sprites that became child nodes:
// the first twenty by name, then how many more.
std::string namedPartsText(const std::vector<std::string>& parts) {
    if (parts.empty()) return "";
    constexpr std::size_t kShown = 20;
    std::string text = "; named parts: ";
    for (std::size_t i = 0; i < parts.size() && i < kShown; ++i) {
        text += (i == 0 ? "" : ", ") + parts[i];
    }
    if (parts.size() > kShown) text += " and " + std::to_string(parts.size() - kShown) + " more";
    return text;
}

// The report's part about the denser variants of the images: those made,
// those left out, and denser ones an earlier import wrote beside the images,
// which the library would still draw on large displays though they show the
// movie as it was then (they may be the author's own: they are kept).
std::string variantsText(const ImportedScene& scene, int density, const std::string& gameDir) {
    std::string text;
    if (density > 1) {
        text = "; " + std::to_string(scene.variants) + " variants (@2x";
        if (density > 2) text += " to @" + std::to_string(density) + "x";
        text += ")";
    }
    for (const std::string& v : scene.variantsLeftOut) text += "; variant left out: " + v;
    std::size_t older = 0;
    std::string first;
    int densest = 0;
    for (const ImportedImage& img : scene.images) {
        const std::string name = fs::path(img.path).filename().string();
        if (name.find('@') != std::string::npos) continue;  // a variant made now
        const std::string stem = img.path.substr(0, img.path.size() - 4);
        for (int k = density + 1; k <= kMaxDensity; ++k) {
            const std::string variant = stem + "@" + std::to_string(k) + "x.png";
            std::error_code ec;
            if (!fs::is_regular_file(fs::path(gameDir) / variant, ec)) continue;
            if (older++ == 0) first = variant;
            densest = std::max(densest, k);
        }
    }
    if (older > 0) {
        text += "; " + std::to_string(older) + " denser variant" + (older > 1 ? "s" : "") +
                " from an earlier import kept, not drawn again at --density " +
                std::to_string(density) + " (" + first + (older > 1 ? ", ..." : "") + "): remove " +
                (older > 1 ? "them" : "it") + ", or import with --density " +
                std::to_string(densest);
    }
    return text;
}

}  // namespace

std::vector<std::string> movieFilesOf(const std::string& argument) {
    std::vector<std::string> out;
    std::error_code ec;
    // A path that is missing or cannot be examined is returned as it stands, so that
    // importMovieFile reports the error for it.
    if (!fs::is_directory(argument, ec)) return {argument};
    for (const auto& e : fs::directory_iterator(argument, ec)) {
        std::string ext = e.path().extension().string();
        // The extension is compared in lower case, so "A.SWF" is taken too. The unsigned char
        // parameter is needed because tolower is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (e.is_regular_file(ec) && ext == ".swf") out.push_back(e.path().string());
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

MovieResult importMovieFile(const std::string& gameDir, const std::string& movieFile,
                            const ImportOptions& options) {
    MovieResult result;
    std::string bytes;
    try {
        if (!fs::is_directory(gameDir)) throw std::runtime_error("no game directory " + gameDir);
        // Every write goes through it and lands at the end, all together.
        GameDirWriter writer(gameDir, options.dryRun);
        // The reader takes movies up to its limit once uncompressed; a file
        // larger than that is refused before it is read.
        const swf::SwfLimits limits;
        std::error_code sizeError;
        const std::uintmax_t fileSize = fs::file_size(movieFile, sizeError);
        if (!sizeError && fileSize > limits.maxMovieBytes) {
            throw std::runtime_error(
                "the file is " + std::to_string(fileSize >> 20) + " MiB; movies larger than " +
                std::to_string(limits.maxMovieBytes >> 20) + " MiB are not read");
        }
        if (!readFile(movieFile, bytes)) throw std::runtime_error("cannot be read");
        if (bytes.size() > 0xFFFFFFFFu) throw std::runtime_error("larger than 4 GiB");
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const swf::SwfMovie movie = swf::readSwfMovie(data, bytes.size());
        std::string nameChanged;
        const std::string name = safeName(fs::path(movieFile).stem().string(), &nameChanged);
        const std::string sceneDir = "uiassets/scenes/" + name;

        if (options.flatten) {
            const swf::SwfImage frame = swf::renderFrame(movie, 0, 1, true);
            writer.writeImage(sceneDir + "/flatten.png", frame);
            writer.commit();
            result.ok = true;
            result.line = name + ": " + movieFile + ": first frame flattened to " + sceneDir +
                          "/flatten.png (" + std::to_string(frame.width) + "x" +
                          std::to_string(frame.height) + ")" + (options.dryRun ? " (dry run)" : "");
            return result;
        }

        if (!options.symbol.empty()) {
            // One symbol for a quick look: its image only, the bundle and the
            // registry as they are.
            const ImportedScene one = importSymbol(movie, name, options.symbol, options.density);
            for (const ImportedImage& img : one.images) writer.place(img.path);
            for (const ImportedImage& img : one.images) writer.writeImage(img.path, img.image);
            writer.commit();
            result.ok = true;
            result.line = name + ": " + movieFile + ": " + symbolLine(one.symbols.at(0)) +
                          variantsText(one, options.density, gameDir) +
                          (options.dryRun ? " (dry run)" : "");
            return result;
        }

        shim::SceneRecord fromMovie;
        fromMovie.name = name;
        fromMovie.movieSize = static_cast<std::uint32_t>(bytes.size());
        fromMovie.crc = shim::movieCrc32(data, fromMovie.movieSize);
        fromMovie.width = static_cast<std::int32_t>(std::lround(movie.width()));
        fromMovie.height = static_cast<std::int32_t>(std::lround(movie.height()));
        fromMovie.frameRate = static_cast<float>(movie.header.frameRate);
        fromMovie.doc = "imported from " + safeName(fs::path(movieFile).filename().string());

        // The movie's row: by its identity, else by the identity or the name
        // the last import recorded for it; without a record, by the name.
        const fs::path registryPath = writer.place("uiassets/scenes.tsv");
        const fs::path recordPath = writer.place(kImportRecordPath);
        std::string registryText, recordText;
        readFile(registryPath, registryText);
        readFile(recordPath, recordText);
        Registry registry(registryText);
        ImportRecord record = parseImportRecord(recordText);
        const std::string movieKey = recordedMovieFile(gameDir, movieFile);
        const ImportEntry* last =
            record.find(fromMovie.movieSize, fromMovie.crc, movieKey, [&](const std::string& m) {
                std::error_code ec;
                return fs::exists(fs::path(gameDir) / m, ec);
            });
        auto sameMovie = [](std::uint32_t size, std::uint32_t crc) {
            return [=](const shim::SceneRecord& r) { return r.movieSize == size && r.crc == crc; };
        };
        auto named = [](const std::string& n) {
            return [=](const shim::SceneRecord& r) { return r.name == n; };
        };
        registry.row = registry.find(sameMovie(fromMovie.movieSize, fromMovie.crc));
        if (registry.row < 0 && last != nullptr) {
            registry.row = registry.find(sameMovie(last->movieSize, last->movieCrc));
            if (registry.row < 0) registry.row = registry.find(named(last->row.name));
        } else if (registry.row < 0) {
            registry.row = registry.find(named(name));
            // Without a record (an earlier version's import, or the record
            // deleted), the first line of a bundle the importer wrote names
            // the movie file it came from.
            const std::string file = fs::path(movieFile).filename().string();
            if (registry.row < 0) {
                registry.row = registry.find([&](const shim::SceneRecord& r) {
                    return !r.name.empty() &&
                           namesMovieFile(
                               firstLineOf(writer, "uiassets/scenes/" + r.name + ".scene"), file);
                });
            }
        }
        const shim::SceneRecord* rowNow = nullptr;
        shim::SceneRecord existingRow;
        if (registry.row >= 0) {
            existingRow =
                shim::parseSceneRow(registry.lines[static_cast<std::size_t>(registry.row)]);
            rowNow = &existingRow;
        }
        const std::string sceneName = rowNow != nullptr ? rowNow->name : name;
        if (sceneName.empty()) {
            throw std::runtime_error(
                "its row in uiassets/scenes.tsv has no name, so it names no "
                "bundle: name the row");
        }

        // The three versions of the bundle: as the last import wrote it, as
        // it is now, and as the movie gives it now (in the image folder the
        // bundle uses now).
        const std::string bundleName = "uiassets/scenes/" + sceneName + ".scene";
        const fs::path bundlePath = writer.place(bundleName);
        std::string existing;
        bool exists = readFile(bundlePath, existing);
        // The author renamed the row but not its bundle: the bundle the last
        // import wrote, which no row names now, holds the author's lines.
        std::string carriedFrom;
        if (!exists && last != nullptr && !last->row.name.empty() && last->row.name != sceneName &&
            registry.find(named(last->row.name)) < 0) {
            const std::string earlierName = "uiassets/scenes/" + last->row.name + ".scene";
            exists = readFile(writer.place(earlierName), existing);
            if (exists) carriedFrom = earlierName;
        }
        std::vector<std::string> base, current;
        std::string folder = last != nullptr && !last->imageFolder.empty()
                                 ? last->imageFolder
                                 : "uiassets/scenes/" + sceneName + "/";
        if (exists) {
            current = splitLines(existing);
            if (!current.empty() && current[0].compare(0, sizeof kHeader - 1, kHeader) == 0) {
                current.erase(current.begin());
            }
            const EarlierBundle earlier = readEarlierBundle(existing);
            if (earlier.found) {
                // Written by an earlier version: the lines above the marker
                // are the importer's, those below it the author's.
                if (!earlier.unedited && !options.force) {
                    throw std::runtime_error(bundleName +
                                             " was edited by hand; --force replaces it");
                }
                base = earlier.importerLines;
                current = earlier.importerLines;
                current.insert(current.end(), earlier.authorLines.begin(),
                               earlier.authorLines.end());
                if (!earlier.imageFolder.empty()) folder = earlier.imageFolder;
            } else if (last != nullptr) {
                const std::string now = currentImageFolder(last->bundleLines, current, folder);
                base = withImageFolder(last->bundleLines, folder, now);
                folder = now;
            } else if (!options.force) {
                // Written by this version, but the record of what it wrote
                // is gone: the author's changes cannot be told apart.
                const bool ours =
                    !existing.empty() && existing.compare(0, sizeof kHeader - 1, kHeader) == 0;
                throw std::runtime_error(
                    bundleName +
                    (ours ? " has no entry in " + std::string(kImportRecordPath) +
                                ", which tells your changes from the importer's lines"
                          : " was not written by yoxi_import") +
                    "; --force imports into it (its lines stay, those for the movie's nodes are "
                    "replaced)");
            }
        }
        ImportedScene scene = importScene(movie, name, options.allSymbols, options.density);
        const std::string written = "uiassets/scenes/" + name + "/";
        const std::vector<std::string> fresh = withImageFolder(scene.bundleLines, written, folder);
        for (ImportedImage& img : scene.images) {
            if (img.path.compare(0, written.size(), written) == 0) {
                img.path.replace(0, written.size(), folder);
            }
        }
        for (ImportedSymbol& sym : scene.symbols) {
            if (sym.path.compare(0, written.size(), written) == 0) {
                sym.path.replace(0, written.size(), folder);
            }
        }
        const MergedBundle merged = mergeBundle(base, current, fresh, options.force);
        std::string bundle = headerLine(fs::path(movieFile).filename().string()) + "\n";
        for (const std::string& l : merged.lines) bundle += l + "\n";

        std::string rowKept;
        if (rowNow != nullptr) {
            registry.lines[static_cast<std::size_t>(registry.row)] =
                rowText(mergedRow(*rowNow, fromMovie, last, options.force, rowKept));
        } else {
            registry.lines.push_back(rowText(fromMovie));
        }
        ImportEntry entry;
        entry.movieFile = movieKey;
        entry.movieSize = fromMovie.movieSize;
        entry.movieCrc = fromMovie.crc;
        entry.row = fromMovie;
        entry.row.name = sceneName;
        entry.imageFolder = folder;
        entry.bundleLines = merged.record;
        record.put(last, std::move(entry));

        // Every place is checked before anything is written.
        for (const ImportedImage& img : scene.images) writer.place(img.path);
        for (const ImportedImage& img : scene.images) writer.writeImage(img.path, img.image);
        writer.writeText(bundleName, bundle);
        writer.writeText("uiassets/scenes.tsv", registry.text());
        writer.writeText(kImportRecordPath, formatImportRecord(record));
        writer.commit();
        // The images counted include the symbols' images, and so the frame
        // directories counted include the symbols' frame directories.
        std::size_t frameDirectories = static_cast<std::size_t>(scene.frameDirectories);
        for (const ImportedSymbol& s : scene.symbols) {
            if (!s.path.empty() && s.frames > 1) ++frameDirectories;
        }
        std::string line = sceneName + ": " + movieFile + ": " + std::to_string(scene.nodes) +
                           " nodes (" + std::to_string(scene.namedNodes) + " named), " +
                           std::to_string(scene.images.size() - scene.variants) + " images (" +
                           std::to_string(frameDirectories) + " frame directories), " +
                           std::to_string(scene.texts.size()) + " texts, " +
                           std::to_string(scene.symbols.size()) +
                           " symbols; skipped: " + skippedText(movie);
        if (scene.textsDrawnWithGlyphs + scene.textsDrawnWithPlainFont > 0) {
            line += "; text fields drawn: " + std::to_string(scene.textsDrawnWithGlyphs) +
                    " with embedded glyphs, " + std::to_string(scene.textsDrawnWithPlainFont) +
                    " in a plain font";
        }
        for (const std::string& u : scene.unlabelled) {
            line += "; no text line: " + u + " (its name path holds '.' or '/')";
        }
        for (const auto& [id, b] : movie.bitmaps) {
            if (!b.undecodable.empty()) {
                line += "; bitmap " + std::to_string(id) + " not drawn: " + b.undecodable;
            }
        }
        for (const auto& play : scene.plays) {
            line += "; plays: " + play.first + (play.second ? " (loop)" : " (once)");
        }
        for (const ImportedSymbol& s : scene.symbols)
            result.symbolLines.push_back("  " + symbolLine(s));
        line += variantsText(scene, options.density, gameDir);
        for (const std::string& b : scene.baked) line += "; baked: " + b;
        line += namedPartsText(scene.namedParts);
        for (const std::string& u : scene.drawnUnder) line += "; drawn under: " + u;
        for (const std::string& b : scene.blendsNotApplied) {
            line += "; not blended with what lies under it: " + b;
        }
        for (const std::string& f : scene.flattenedNames) line += "; flattened: " + f;
        if (!nameChanged.empty()) line += "; scene named " + name + " (" + nameChanged + ")";
        for (const std::string& f : scene.renamedFiles) line += "; file named " + f;
        if (exists) {
            if (!carriedFrom.empty()) {
                line += "; " + carriedFrom + " is named by no row now: its lines go to " +
                        bundleName + " (the file stays; remove it when you no longer need it)";
            }
            line += "; " + bundleName + ": kept " + std::to_string(merged.authorsKept) +
                    " of your lines (" + std::to_string(merged.authorsChanged) + " changed), " +
                    std::to_string(merged.updated) + " updated, " + std::to_string(merged.added) +
                    " added, " + std::to_string(merged.dropped) + " dropped";
            if (merged.replacedByForce > 0) {
                line += "; --force replaced " + std::to_string(merged.replacedByForce) +
                        " of your changes";
            }
            for (const std::string& k : merged.keptGone) {
                line += "; kept, no longer in the movie: " + k;
            }
        }
        line += rowKept;
        if (options.dryRun) line += " (dry run)";
        result.ok = true;
        result.line = line;
    } catch (const swf::SwfError& e) {
        result.line = "error: " + movieFile + ": " + e.what();
    } catch (const std::exception& e) {
        result.line = "error: " + movieFile + ": " + e.what();
    }
    return result;
}

}  // namespace yoxi_import

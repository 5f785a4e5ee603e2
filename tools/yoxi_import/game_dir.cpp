/*
 * Turns one movie file into a scene's files on disk and a one-line report. importMovieFile reads
 * the bytes, has them parsed, and then takes one of three paths: a flattened first frame, one
 * symbol's image, or the full scene with images, bundle and registry row. Target paths are
 * resolved and checked before the first write, so a dry run goes through the same checks as a real
 * one. The bundle's first line carries a checksum that bundleIsUnedited compares on the next
 * import, while updatedRegistry merges the scene's row into the existing table. Failures derived
 * from std::exception, and parser errors, end up in the report line.
 */
#include "game_dir.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "movie_identity.h"
#include "png_writer.h"
#include "scene_import.h"
#include "scene_registry.h"
#include "scene_row.h"
#include "swf_error.h"
#include "swf_movie.h"
#include "swf_raster.h"

namespace fs = std::filesystem;

namespace yoxi_import {
namespace {

// Eight hex digits follow this text directly, and bundleIsUnedited looks for them at that fixed
// offset. Changing the wording makes bundles already on disk count as edited.
const char kBundleMark[] = "# yoxi_import checksum ";
// The line after which a bundle holds its author's own lines (navigation
// lines, comments): the checksum leaves them out and a new import keeps
// them as they are.
const char kAuthorMark[] =
    "# Author's lines (navigation, comments) below: kept when the movie is imported again\n";

// Where the author's lines begin (just past their mark line), or npos.
std::size_t authorLinesAt(const std::string& text) {
    // The array size includes the terminating zero, which must not take part in the comparison.
    const std::size_t n = sizeof kAuthorMark - 1;
    // Only line starts are tested, so the same words in the middle of a line do not count as the
    // mark. The first match wins.
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, n, kAuthorMark) == 0) return at + n;
        const std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    return std::string::npos;
}

std::string hex8(unsigned long v) {
    // Always eight digits, padded with zeros, since bundleIsUnedited cuts out exactly eight
    // characters. The mask keeps the width fixed where unsigned long has 64 bits.
    char b[16];
    std::snprintf(b, sizeof b, "%08lX", v & 0xFFFFFFFFul);
    return b;
}

unsigned long textCrc(const std::string& s) {
    // The inner call with Z_NULL returns zlib's starting value for a CRC.
    return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()),
                 static_cast<uInt>(s.size()));
}

bool readFile(const fs::path& p, std::string& out) {
    // Binary mode leaves line endings alone, so checksums are taken over the bytes as they are on
    // disk.
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// A path under the game directory, or an error when it would lead outside
// (through "..", or a link pointing elsewhere).
fs::path inside(const fs::path& gameDir, const std::string& relative) {
    // weakly_canonical resolves links in the part of the path that exists and normalises the rest,
    // so targets that have yet to be created can be checked too.
    const fs::path root = fs::weakly_canonical(gameDir);
    const fs::path p = fs::weakly_canonical(gameDir / relative);
    const std::string r = root.string(), s = p.string();
    // The separator test matters as much as the prefix: with root /g/app, the path /g/app2/x
    // shares all six characters, but the next one is '2' and not '/', so it is refused. The size
    // test refuses the root itself and keeps the index in range.
    if (s.size() <= r.size() || s.compare(0, r.size(), r) != 0 || s[r.size()] != '/') {
        throw std::runtime_error(relative + " would be written outside the game directory");
    }
    return p;
}

void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
    // A stream that failed to open fails here as well, because inserting into it leaves it in the
    // failed state.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

void writeImage(const fs::path& p, const swf::SwfImage& img) {
    fs::create_directories(p.parent_path());
    // PNG stores colour that is not multiplied by alpha, so the raster is converted before it is
    // written.
    if (!pngwriter::writePng(p.string(), img.width, img.height, swf::unpremultiplied(img))) {
        throw std::runtime_error("cannot write " + p.string());
    }
}

// The registry with the scene's row in place of an earlier row of the same
// name or the same movie, else appended.
std::string updatedRegistry(const std::string& old, const shim::SceneRecord& record) {
    std::string row = shim::formatSceneRow(record);
    // One CRLF anywhere makes the whole output CRLF; a registry without any, or an empty one, gets
    // plain newlines.
    const std::string eol = old.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    std::istringstream in(old);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Blank lines and '#' comments are not rows: they are never parsed or replaced and go back in
    // their old places.
    auto isRow = [](const std::string& l) { return !l.empty() && l[0] != '#'; };
    auto sameName = [&](const std::string& l) {
        return isRow(l) && l.substr(0, l.find('\t')) == record.name;
    };
    auto sameMovie = [&](const std::string& l) {
        if (!isRow(l)) return false;
        const shim::SceneRecord r = shim::parseSceneRow(l);
        return r.movieSize == record.movieSize && r.crc == record.crc;
    };
    // The name takes precedence. Size and CRC are tried only when no row has the name, which lets
    // a renamed movie take over its old row instead of adding a second one.
    auto it = std::find_if(lines.begin(), lines.end(), sameName);
    if (it == lines.end()) it = std::find_if(lines.begin(), lines.end(), sameMovie);
    if (it != lines.end()) {
        // The author's description of the scene stays.
        const std::string doc = shim::parseSceneRow(*it).doc;
        if (!doc.empty()) {
            shim::SceneRecord kept = record;
            kept.doc = doc;
            *it = shim::formatSceneRow(kept);
            // An empty row signals that the line has already been replaced, so the step below does
            // not overwrite it with the version lacking the kept description.
            row.clear();
        }
    }
    if (it != lines.end()) {
        if (!row.empty()) *it = row;
    } else {
        lines.push_back(row);
    }
    std::string out;
    for (const std::string& l : lines) out += l + eol;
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
    // No path means that no frame left any ink, so there is no size or registration point to
    // report.
    if (s.path.empty()) return l + "draws nothing";
    return l + s.path + (s.frames > 1 ? " (" + std::to_string(s.frames) + " frames)" : "") + ", " +
           std::to_string(s.width) + "x" + std::to_string(s.height) + ", registration point " +
           std::to_string(s.registrationX) + "," + std::to_string(s.registrationY);
}

}  // namespace

bool bundleIsUnedited(const std::string& text) {
    const std::size_t mark = sizeof kBundleMark - 1;
    if (text.compare(0, mark, kBundleMark) != 0) return false;
    const std::size_t eol = text.find('\n');
    // The mark is 23 characters long, so the digits fill positions 23 to 30 and the first newline
    // cannot come before 31.
    if (eol == std::string::npos || eol < mark + 8) return false;
    const std::size_t author = authorLinesAt(text);
    // The checked part runs from the second line up to the author's mark, or to the end of the
    // text without one. This must match the body that importMovieFile hashes; the rest of the
    // first line is not covered.
    const std::size_t end =
        author == std::string::npos ? text.size() : author - (sizeof kAuthorMark - 1);
    return end > eol && text.substr(mark, 8) == hex8(textCrc(text.substr(eol + 1, end - eol - 1)));
}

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
        if (!readFile(movieFile, bytes)) throw std::runtime_error("cannot be read");
        // The registry record holds the size in 32 bits, so a larger file could not be described
        // by it.
        if (bytes.size() > 0xFFFFFFFFu) throw std::runtime_error("larger than 4 GiB");
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const swf::SwfMovie movie = swf::readSwfMovie(data, bytes.size());
        // The cleaned file stem names the scene throughout: "my movie.swf" becomes my_movie in the
        // registry, the bundle and the image directory.
        const std::string name = safeName(fs::path(movieFile).stem().string());
        const std::string sceneDir = "uiassets/scenes/" + name;

        // Flattening is tested first, so it wins when a symbol is given as well.
        if (options.flatten) {
            const swf::SwfImage frame = swf::renderFrame(movie, 0, 1, true);
            const fs::path target = inside(gameDir, sceneDir + "/flatten.png");
            if (!options.dryRun) writeImage(target, frame);
            result.ok = true;
            result.line = name + ": " + movieFile + ": first frame flattened to " + sceneDir +
                          "/flatten.png (" + std::to_string(frame.width) + "x" +
                          std::to_string(frame.height) + ")" + (options.dryRun ? " (dry run)" : "");
            return result;
        }

        if (!options.symbol.empty()) {
            // One symbol for a quick look: its image only, the bundle and the
            // registry as they are.
            const ImportedScene one = importSymbol(movie, name, options.symbol);
            std::vector<fs::path> paths;
            // Every path is checked before the first image is written; one bad path therefore
            // leaves nothing half done.
            for (const ImportedImage& img : one.images) paths.push_back(inside(gameDir, img.path));
            if (!options.dryRun) {
                for (std::size_t i = 0; i < one.images.size(); ++i)
                    writeImage(paths[i], one.images[i].image);
            }
            result.ok = true;
            // importSymbol throws for characters that do not draw, so exactly one symbol is
            // present here, even if it has no image.
            result.line = name + ": " + movieFile + ": " + symbolLine(one.symbols.at(0)) +
                          (options.dryRun ? " (dry run)" : "");
            return result;
        }

        const ImportedScene scene = importScene(movie, name, options.allSymbols);
        std::string body;
        for (const std::string& l : scene.bundleLines) body += l + "\n";
        const fs::path bundlePath = inside(gameDir, sceneDir + ".scene");
        std::string existing;
        const bool exists = readFile(bundlePath, existing);
        // This comes before any write and also applies to a dry run, which thus reports the same
        // refusal. A bundle that does not exist yet passes.
        if (!options.force && exists && !bundleIsUnedited(existing)) {
            throw std::runtime_error(sceneDir + ".scene was edited by hand; --force replaces it");
        }
        // The author's lines of the bundle being replaced are kept.
        std::string authorLines;
        // This holds with --force too: force discards edits above the mark, not the lines below
        // it.
        if (exists && authorLinesAt(existing) != std::string::npos) {
            authorLines = existing.substr(authorLinesAt(existing));
        }
        // The checksum covers the body alone, so adding lines below the mark later does not make
        // the bundle count as edited.
        const std::string bundle = kBundleMark + hex8(textCrc(body)) + " (" +
                                   fs::path(movieFile).filename().string() +
                                   "; edits are kept: re-import with --force to replace)\n" + body +
                                   kAuthorMark + authorLines;

        shim::SceneRecord record;
        record.name = name;
        record.movieSize = static_cast<std::uint32_t>(bytes.size());
        // Together with the size, this is what updatedRegistry recognises the movie by under
        // another name.
        record.crc = shim::movieCrc32(data, record.movieSize);
        record.width = static_cast<std::int32_t>(std::lround(movie.width()));
        record.height = static_cast<std::int32_t>(std::lround(movie.height()));
        record.frameRate = static_cast<float>(movie.header.frameRate);
        // safeName also turns tabs and line breaks into '_', which would otherwise break the
        // tab-separated row. An existing description takes precedence over this text.
        record.doc = "imported from " + safeName(fs::path(movieFile).filename().string());
        const fs::path registry = inside(gameDir, "uiassets/scenes.tsv");
        std::vector<fs::path> imagePaths;
        for (const ImportedImage& img : scene.images)
            imagePaths.push_back(inside(gameDir, img.path));

        if (!options.dryRun) {
            // The order is images, bundle, registry: if a write throws, the registry has not yet
            // been given a row for an incomplete scene.
            for (std::size_t i = 0; i < scene.images.size(); ++i) {
                writeImage(imagePaths[i], scene.images[i].image);
            }
            writeText(bundlePath, bundle);
            std::string old;
            // Without a registry file the text stays empty, and updatedRegistry returns just the
            // new row.
            readFile(registry, old);
            writeText(registry, updatedRegistry(old, record));
        }
        std::string line =
            name + ": " + movieFile + ": " + std::to_string(scene.nodes) + " nodes (" +
            std::to_string(scene.namedNodes) + " named), " + std::to_string(scene.images.size()) +
            " images (" + std::to_string(scene.frameDirectories) + " frame directories), " +
            std::to_string(scene.texts.size()) + " texts, " + std::to_string(scene.symbols.size()) +
            " symbols; skipped: " + skippedText(movie);
        if (scene.textsDrawnWithGlyphs + scene.textsDrawnWithPlainFont > 0) {
            line += "; text fields drawn: " + std::to_string(scene.textsDrawnWithGlyphs) +
                    " with embedded glyphs, " + std::to_string(scene.textsDrawnWithPlainFont) +
                    " in a plain font";
        }
        for (const std::string& u : scene.unlabelled) {
            line += "; no text line: " + u + " (its name path holds '.' or '/')";
        }
        for (const ImportedSymbol& s : scene.symbols)
            result.symbolLines.push_back("  " + symbolLine(s));
        for (const std::string& b : scene.baked) line += "; baked: " + b;
        for (const std::string& f : scene.flattenedNames) line += "; flattened: " + f;
        if (options.dryRun) line += " (dry run)";
        // Set only after the writes have succeeded, so an exception on the way leaves ok false.
        result.ok = true;
        result.line = line;
    } catch (const swf::SwfError& e) {
        result.line = "error: " + movieFile + ": " + e.what();
    } catch (const std::exception& e) {
        // Files written before the failure stay on disk; nothing is rolled back.
        result.line = "error: " + movieFile + ": " + e.what();
    }
    return result;
}

}  // namespace yoxi_import

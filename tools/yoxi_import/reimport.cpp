#include "reimport.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "scene_import.h"

namespace yoxi_import {
namespace {

// Field `index` (0 = the kind) of a TAB-separated line, empty when missing.
std::string_view field(std::string_view line, int index) {
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t tab = line.find('\t', at);
        if (tab == std::string_view::npos) return {};
        at = tab + 1;
    }
    const std::size_t end = line.find('\t', at);
    return line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

bool isNodeLine(std::string_view line) { return field(line, 0) == "N"; }

// A node line's depth as the library reads it (negative read as 0).
long depthOf(std::string_view line) {
    const long d = std::strtol(std::string(field(line, 1)).c_str(), nullptr, 10);
    return d < 0 ? 0 : d;
}

std::string_view lastComponent(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The key of each line (see the header), with "#2", "#3", ... for the later
// lines of an equal key.
std::vector<std::string> keysOf(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    std::map<long, std::string> parents;  // the loader's depth stack, sparse
    std::map<std::string, int> seen;
    for (const std::string& line : lines) {
        std::string key;
        if (isNodeLine(line)) {
            const long depth = depthOf(line);
            const auto parent = depth == 0 ? parents.end() : parents.find(depth - 1);
            const std::string_view name = field(line, 4), image = field(line, 5);
            key = (parent == parents.end() ? std::string() : parent->second) + "/";
            if (!name.empty() && name != "-") {
                key += "n:" + std::string(name);
            } else {
                key += "i:" + std::string(lastComponent(image));
            }
            parents.erase(parents.lower_bound(depth), parents.end());
            parents[depth] = key;
        } else {
            const std::string_view kind = field(line, 0);
            if (kind.size() == 1 && kind[0] >= 'A' && kind[0] <= 'Z') {
                key = std::string(kind) + "\t" + std::string(field(line, 1));
            } else {
                key = "\t" + line;  // a comment, or a line no kind reads
            }
        }
        const int n = ++seen[key];
        if (n > 1) key += "#" + std::to_string(n);
        keys.push_back(std::move(key));
    }
    return keys;
}

// How a node is named in the report: its name path, or its image's file name.
std::string shownName(const std::string& key) {
    std::string out;
    std::size_t at = 0;
    while (at < key.size()) {
        std::size_t end = key.find('/', at + 1);
        if (end == std::string::npos) end = key.size();
        std::string step = key.substr(at + 1, end - at - 1);
        if (step.compare(0, 2, "n:") == 0 || step.compare(0, 2, "i:") == 0) step.erase(0, 2);
        out += (out.empty() ? "" : ".") + step;
        at = end;
    }
    return out;
}

enum class Fate {
    Author,   // the author's own line: kept
    Changed,  // the importer's line the author changed: kept
    Gone,     // the importer's line the author changed, no longer in the movie: kept
    Same,     // as written, and the movie says the same
    Update,   // replaced by the movie's version
    Drop,     // as written, no longer in the movie: dropped
    Holds,    // as Drop, but lines below the node stay: kept
};

}  // namespace

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(at, eol - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = eol + 1;
    }
    return lines;
}

MergedBundle mergeBundle(const std::vector<std::string>& base,
                         const std::vector<std::string>& current,
                         const std::vector<std::string>& fresh, bool force) {
    const std::vector<std::string> baseKeys = keysOf(base), curKeys = keysOf(current),
                                   freshKeys = keysOf(fresh);
    std::map<std::string, std::size_t> inBase, inFresh;
    for (std::size_t i = 0; i < base.size(); ++i) inBase.emplace(baseKeys[i], i);
    for (std::size_t i = 0; i < fresh.size(); ++i) inFresh.emplace(freshKeys[i], i);
    std::set<std::string> inCurrent(curKeys.begin(), curKeys.end());

    MergedBundle out;
    std::vector<Fate> fate(current.size(), Fate::Author);
    std::vector<std::size_t> freshOf(current.size(), fresh.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        const auto b = inBase.find(curKeys[i]);
        const auto f = inFresh.find(curKeys[i]);
        if (f != inFresh.end()) freshOf[i] = f->second;
        if (b == inBase.end()) {
            // The author's line; one for a node the movie has too stands for
            // that node unless forced.
            if (f != inFresh.end() && force) fate[i] = Fate::Update;
            continue;
        }
        const bool changed = current[i] != base[b->second];
        if (f != inFresh.end()) {
            fate[i] = changed && !force                ? Fate::Changed
                      : current[i] == fresh[f->second] ? Fate::Same
                                                       : Fate::Update;
        } else {
            fate[i] = changed && !force ? Fate::Gone : Fate::Drop;
        }
        if (changed && force) ++out.replacedByForce;
    }
    // A node that goes takes the nodes below it along: one that holds a line
    // that stays stays too (from the last line up, so that this holds at
    // every level).
    for (std::size_t i = current.size(); i-- > 0;) {
        if (fate[i] != Fate::Drop || !isNodeLine(current[i])) continue;
        const long depth = depthOf(current[i]);
        for (std::size_t j = i + 1; j < current.size(); ++j) {
            if (isNodeLine(current[j]) && depthOf(current[j]) <= depth) break;
            if (isNodeLine(current[j]) && fate[j] != Fate::Drop) {
                fate[i] = Fate::Holds;
                break;
            }
        }
    }

    // The bundle as it stands, with each line's fate; then the movie's new
    // lines, each after the line that precedes it in the movie's version.
    std::vector<std::string> kept;
    std::vector<std::size_t> placedAt(fresh.size(), SIZE_MAX);  // index in `kept`
    for (std::size_t i = 0; i < current.size(); ++i) {
        switch (fate[i]) {
            case Fate::Author: ++out.authorsKept; break;
            case Fate::Changed: ++out.authorsKept, ++out.authorsChanged; break;
            case Fate::Gone:
                ++out.authorsKept, ++out.authorsChanged;
                out.keptGone.push_back(shownName(curKeys[i]) + " (you changed it)");
                break;
            case Fate::Holds:
                out.keptGone.push_back(shownName(curKeys[i]) + " (it holds lines that stay)");
                break;
            case Fate::Same: break;
            case Fate::Update: ++out.updated; break;
            case Fate::Drop: ++out.dropped; continue;
        }
        if (freshOf[i] < fresh.size()) placedAt[freshOf[i]] = kept.size();
        kept.push_back(fate[i] == Fate::Update ? fresh[freshOf[i]] : current[i]);
    }

    std::map<std::size_t, std::vector<std::string>> goneAfter;  // fresh index (or SIZE_MAX)
    std::size_t lastFresh = SIZE_MAX;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (freshOf[i] < fresh.size()) lastFresh = freshOf[i];
        if (fate[i] == Fate::Gone || fate[i] == Fate::Holds) {
            goneAfter[lastFresh].push_back(base[inBase.at(curKeys[i])]);
        }
    }
    auto recordGone = [&](std::size_t after) {
        const auto g = goneAfter.find(after);
        if (g != goneAfter.end())
            out.record.insert(out.record.end(), g->second.begin(), g->second.end());
    };
    recordGone(SIZE_MAX);
    for (std::size_t n = 0; n < fresh.size(); ++n) {
        out.record.push_back(fresh[n]);
        recordGone(n);
    }

    // The movie's lines that the bundle lacks.
    std::map<std::size_t, std::vector<std::string>> after;  // kept index + 1 -> lines
    std::size_t group = 0;                                  // where the last new line went
    bool haveGroup = false;
    for (std::size_t n = 0; n < fresh.size(); ++n) {
        if (placedAt[n] != SIZE_MAX) {
            haveGroup = false;
            continue;
        }
        // Lines the author removed stay removed, unless forced.
        if ((inBase.count(freshKeys[n]) != 0 && !force) || inCurrent.count(freshKeys[n]) != 0) {
            continue;
        }
        if (!haveGroup) {
            // After the nearest earlier line of the movie's version that is
            // in the bundle, and after the nodes below it that are deeper
            // than this line (they are not this line's children).
            std::size_t at = 0;
            for (std::size_t p = n; p-- > 0;) {
                if (placedAt[p] != SIZE_MAX) {
                    at = placedAt[p] + 1;
                    break;
                }
            }
            if (isNodeLine(fresh[n])) {
                const long depth = depthOf(fresh[n]);
                while (at < kept.size() && isNodeLine(kept[at]) && depthOf(kept[at]) > depth) {
                    ++at;
                }
            }
            group = at;
            haveGroup = true;
        }
        after[group].push_back(fresh[n]);
        ++out.added;
    }
    for (std::size_t i = 0; i <= kept.size(); ++i) {
        const auto a = after.find(i);
        if (a != after.end()) out.lines.insert(out.lines.end(), a->second.begin(), a->second.end());
        if (i < kept.size()) out.lines.push_back(std::move(kept[i]));
    }
    return out;
}

std::string currentImageFolder(const std::vector<std::string>& base,
                               const std::vector<std::string>& current, const std::string& folder) {
    const std::vector<std::string> baseKeys = keysOf(base), curKeys = keysOf(current);
    std::map<std::string, std::size_t> inCurrent;
    for (std::size_t i = 0; i < current.size(); ++i) inCurrent.emplace(curKeys[i], i);
    std::map<std::string, int> votes;
    int images = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const std::string_view was = field(base[i], 5);
        const auto c = inCurrent.find(baseKeys[i]);
        if (!isNodeLine(base[i]) || was.substr(0, folder.size()) != folder || c == inCurrent.end())
            continue;
        ++images;
        const std::string_view rest = was.substr(folder.size());
        const std::string_view now = field(current[c->second], 5);
        if (now != was && now.size() > rest.size() &&
            now.substr(now.size() - rest.size()) == rest &&
            now[now.size() - rest.size() - 1] == '/') {
            ++votes[std::string(now.substr(0, now.size() - rest.size()))];
        }
    }
    for (const auto& v : votes) {
        if (2 * v.second > images) return v.first;
    }
    return folder;
}

std::vector<std::string> withImageFolder(std::vector<std::string> lines, const std::string& from,
                                         const std::string& to) {
    if (from == to) return lines;
    for (std::string& line : lines) {
        if (!isNodeLine(line)) continue;
        const std::string_view image = field(line, 5);
        if (image.substr(0, from.size()) != from) continue;
        const std::size_t at = static_cast<std::size_t>(image.data() - line.data());
        line.replace(at, from.size(), to);
    }
    return lines;
}

EarlierBundle readEarlierBundle(const std::string& text) {
    static const std::string kChecksum = "# yoxi_import checksum ";
    static const std::string kMarker =
        "# Author's lines (navigation, comments) below: kept when the movie is imported again";
    EarlierBundle out;
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines[0].compare(0, kChecksum.size(), kChecksum) != 0) return out;
    out.found = true;
    std::size_t marker = 1;
    while (marker < lines.size() && lines[marker] != kMarker) ++marker;
    out.importerLines.assign(lines.begin() + 1, lines.begin() + static_cast<long>(marker));
    if (marker < lines.size()) {
        out.authorLines.assign(lines.begin() + static_cast<long>(marker) + 1, lines.end());
    }
    // The movie's file name stands in parentheses after the checksum; its
    // images were written in a folder named after it.
    std::string written;
    const std::size_t open = lines[0].find(" (", kChecksum.size());
    const std::size_t semi = open == std::string::npos ? open : lines[0].find(';', open);
    if (semi != std::string::npos) {
        const std::string movie = lines[0].substr(open + 2, semi - open - 2);
        written = "uiassets/scenes/" + safeName(std::filesystem::path(movie).stem().string()) + "/";
    }
    // Where the images are now: the folder most node images are in.
    std::map<std::string, int> folders;
    for (const std::string& l : out.importerLines) {
        const std::string_view image = field(l, 5);
        const std::size_t slash = image.rfind('/');
        if (isNodeLine(l) && slash != std::string_view::npos) {
            ++folders[std::string(image.substr(0, slash + 1))];
        }
    }
    out.imageFolder = written;
    int most = 0;
    for (const auto& f : folders) {
        if (f.second > most) most = f.second, out.imageFolder = f.first;
    }
    const std::string sum = lines[0].substr(kChecksum.size(), 8);
    auto matches = [&](const std::vector<std::string>& body) {
        std::string joined;
        for (const std::string& l : body) joined += l + "\n";
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08lX",
                      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(joined.data()),
                            static_cast<uInt>(joined.size())) &
                          0xFFFFFFFFul);
        return sum == hex;
    };
    // The author may have moved the images to another folder (renaming the
    // scene): the lines as written had them in the folder of the movie.
    out.unedited =
        matches(out.importerLines) ||
        (!written.empty() && matches(withImageFolder(out.importerLines, out.imageFolder, written)));
    return out;
}

}  // namespace yoxi_import

#include "reimport.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <variant>

#include "bundle_line_reader.h"
#include "bundle_line_writer.h"
#include "scene_import.h"
#include "text_lines.h"

namespace yoxi_import {
namespace {

bool isNodeLine(std::string_view line) {
    return shim::bundleLineKind(line) == shim::BundleLineKind::Node;
}

// A node line's depth as the library reads it (negative read as 0).
long depthOf(std::string_view line) { return std::max(0, shim::readNodeLine(line).depth); }

// A node line's image ("" for other lines).
std::string_view imageOf(std::string_view line) {
    return isNodeLine(line) ? shim::readNodeLine(line).image : std::string_view();
}

// What names a line that is not a node line among the lines of its kind:
// the node (or the game's method) it is about; a comment or a line of no
// kind is named by the whole of it.
std::string targetOf(std::string_view line) {
    struct Target {
        std::string operator()(const shim::NodeLine& n) const { return n.name; }
        std::string operator()(const shim::NavigationLine& v) const { return "V\t" + v.target; }
        std::string operator()(const shim::TextLine& t) const { return "T\t" + t.path; }
        std::string operator()(const shim::TextStyleLine& s) const { return "S\t" + s.path; }
        std::string operator()(const shim::MethodAliasLine& m) const { return "M\t" + m.gameName; }
        std::string operator()(const shim::PlayLine& p) const { return "P\t" + p.path; }
        std::string operator()(const shim::RawLine& r) const { return "\t" + r.text; }
    };
    return std::visit(Target{}, shim::readBundleLine(line));
}

std::string_view lastComponent(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Keys as numbers, shared by the three versions of a bundle: each key is a
// step (what names the line: "n:" and the node's name, "i:" and its image's
// file name, or a line's kind and target) below a parent key, so that a key
// takes the same room however deep its node lies.
class KeyTable {
public:
    static constexpr int kRoot = -1;     // the parent of the nodes at depth 0
    static constexpr int kNotNode = -2;  // the parent of every other line

    int key(int parent, std::string step) {
        const auto added =
            ids_.emplace(std::make_pair(parent, std::move(step)), static_cast<int>(steps_.size()));
        if (added.second) steps_.push_back(&added.first->first);
        return added.first->second;
    }

    // The keys of each line, with "#2", "#3", ... added to the later lines
    // of an equal step below the same parent.
    std::vector<int> keysOf(const std::vector<std::string>& lines) {
        std::vector<int> keys;
        keys.reserve(lines.size());
        std::map<long, int> parents;  // the loader's depth stack, sparse
        std::map<std::pair<int, std::string>, int> seen;
        for (const std::string& line : lines) {
            int parent = kNotNode;
            std::string step;
            if (isNodeLine(line)) {
                const long depth = depthOf(line);
                const auto p = depth == 0 ? parents.end() : parents.find(depth - 1);
                parent = p == parents.end() ? kRoot : p->second;
                const shim::NodeLineView node = shim::readNodeLine(line);
                step = node.nameGiven() && !node.name.empty()
                           ? "n:" + std::string(node.name)
                           : "i:" + std::string(lastComponent(node.image));
            } else {
                step = targetOf(line);
            }
            const int n = ++seen[std::make_pair(parent, step)];
            if (n > 1) step += "#" + std::to_string(n);
            keys.push_back(key(parent, std::move(step)));
            if (parent != kNotNode) {
                const long depth = depthOf(line);
                parents.erase(parents.lower_bound(depth), parents.end());
                parents[depth] = keys.back();
            }
        }
        return keys;
    }

    // How a node is named in the report: its name path (the last steps of
    // it when it lies deep), each step a name or an image's file name.
    std::string shown(int key) const {
        std::string out;
        for (int steps = 0; key >= 0; ++steps) {
            if (steps == 8) return "..." + out;
            const std::pair<int, std::string>& s = *steps_[static_cast<std::size_t>(key)];
            out = s.second.substr(
                      s.second.compare(0, 2, "n:") == 0 || s.second.compare(0, 2, "i:") == 0 ? 2
                                                                                             : 0) +
                  (out.empty() ? "" : "." + out);
            key = s.first;
        }
        return out;
    }

private:
    std::map<std::pair<int, std::string>, int> ids_;
    std::vector<const std::pair<int, std::string>*> steps_;
};

// The first index at or after `from` whose value is at most `limit`
// (the number of values when there is none), through a tree of minimums.
class FirstAtMost {
public:
    explicit FirstAtMost(const std::vector<long>& values) : size_(values.size()) {
        while (leaves_ < size_) leaves_ *= 2;
        tree_.assign(2 * leaves_, LONG_MAX);
        for (std::size_t i = 0; i < size_; ++i) tree_[leaves_ + i] = values[i];
        for (std::size_t i = leaves_ - 1; i > 0; --i)
            tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
    }
    std::size_t find(std::size_t from, long limit) const {
        return find(1, 0, leaves_, from, limit);
    }

private:
    std::size_t find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from,
                     long limit) const {
        if (hi <= from || tree_[node] > limit) return size_;
        if (hi - lo == 1) return lo;
        const std::size_t mid = (lo + hi) / 2;
        const std::size_t left = find(2 * node, lo, mid, from, limit);
        return left != size_ ? left : find(2 * node + 1, mid, hi, from, limit);
    }

    std::size_t size_, leaves_ = 1;
    std::vector<long> tree_;
};

// A node line the author changed, with what the movie changed since in the
// fields the author left alone: the position (x and y together), the scale
// (both factors together), the image, the frame count and the rest one by
// one. The author's line when nothing of the movie's applies, or when a line
// is not a node line.
std::string withTheMoviesChanges(const std::string& base, const std::string& author,
                                 const std::string& movie) {
    const shim::BundleLine b = shim::readBundleLine(base), a = shim::readBundleLine(author),
                           m = shim::readBundleLine(movie);
    if (!std::holds_alternative<shim::NodeLine>(b) || !std::holds_alternative<shim::NodeLine>(a) ||
        !std::holds_alternative<shim::NodeLine>(m)) {
        return author;
    }
    const shim::NodeLine &was = std::get<shim::NodeLine>(b),
                         &movieNow = std::get<shim::NodeLine>(m);
    shim::NodeLine merged = std::get<shim::NodeLine>(a);
    const shim::NodeLine authors = merged;
    auto same = [](double x, double y) { return shim::sameNumber(x, y); };
    if (authors.depth == was.depth) merged.depth = movieNow.depth;
    if (authors.reserved1 == was.reserved1) merged.reserved1 = movieNow.reserved1;
    if (authors.reserved2 == was.reserved2) merged.reserved2 = movieNow.reserved2;
    if (authors.image == was.image) merged.image = movieNow.image;
    if (authors.totalFrames == was.totalFrames) merged.totalFrames = movieNow.totalFrames;
    if (same(authors.x, was.x) && same(authors.y, was.y)) {
        merged.x = movieNow.x;
        merged.y = movieNow.y;
    }
    if (same(authors.scaleX, was.scaleX) && same(authors.scaleY, was.scaleY)) {
        merged.scaleX = movieNow.scaleX;
        merged.scaleY = movieNow.scaleY;
    }
    if (authors.extra == was.extra) merged.extra = movieNow.extra;
    if (merged == authors) return author;
    const shim::WrittenLine written = shim::writeBundleLine(merged);
    return written.ok() ? written.text : author;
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
    shim::forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

MergedBundle mergeBundle(const std::vector<std::string>& base,
                         const std::vector<std::string>& current,
                         const std::vector<std::string>& fresh, bool force) {
    KeyTable table;
    const std::vector<int> baseKeys = table.keysOf(base), curKeys = table.keysOf(current),
                           freshKeys = table.keysOf(fresh);
    std::map<int, std::size_t> inBase, inFresh;
    for (std::size_t i = 0; i < base.size(); ++i) inBase.emplace(baseKeys[i], i);
    for (std::size_t i = 0; i < fresh.size(); ++i) inFresh.emplace(freshKeys[i], i);
    const std::set<int> inCurrent(curKeys.begin(), curKeys.end());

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
    // Each line as it will be written.
    std::vector<std::string> willBe(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        willBe[i] = fate[i] == Fate::Update    ? fresh[freshOf[i]]
                    : fate[i] == Fate::Changed ? withTheMoviesChanges(base[inBase.at(curKeys[i])],
                                                                      current[i], fresh[freshOf[i]])
                                               : current[i];
    }
    // A node that goes takes its children along: one that has a child that
    // stays stays too. Parents as the library finds them, in the lines as
    // they will be (children come after their parents, so from the last
    // line up each node knows whether it stays before its parent is asked).
    {
        std::vector<std::size_t> parentOf(current.size(), SIZE_MAX);
        std::map<long, std::size_t> parents;  // the loader's depth stack, sparse
        for (std::size_t i = 0; i < current.size(); ++i) {
            if (!isNodeLine(willBe[i])) continue;
            const long depth = depthOf(willBe[i]);
            const auto p = depth == 0 ? parents.end() : parents.find(depth - 1);
            if (p != parents.end()) parentOf[i] = p->second;
            parents.erase(parents.lower_bound(depth), parents.end());
            parents[depth] = i;
        }
        std::vector<char> holds(current.size(), 0);
        for (std::size_t i = current.size(); i-- > 0;) {
            if (holds[i] && fate[i] == Fate::Drop) fate[i] = Fate::Holds;
            if (parentOf[i] != SIZE_MAX && fate[i] != Fate::Drop) holds[parentOf[i]] = 1;
        }
    }

    // The bundle as it stands, with each line's fate; then the movie's new
    // lines, each after the line that precedes it in the movie's version.
    std::vector<std::string> kept;
    std::vector<long> keptDepth;  // a node line's depth, -1 for other lines
    std::vector<std::size_t> placedAt(fresh.size(), SIZE_MAX);  // index in `kept`
    for (std::size_t i = 0; i < current.size(); ++i) {
        switch (fate[i]) {
            case Fate::Author: ++out.authorsKept; break;
            case Fate::Changed:
                ++out.authorsKept, ++out.authorsChanged;
                if (willBe[i] != current[i]) ++out.updated;
                break;
            case Fate::Gone:
                ++out.authorsKept, ++out.authorsChanged;
                out.keptGone.push_back(table.shown(curKeys[i]) + " (you changed it)");
                break;
            case Fate::Holds:
                out.keptGone.push_back(table.shown(curKeys[i]) + " (it holds lines that stay)");
                break;
            case Fate::Same: break;
            case Fate::Update: ++out.updated; break;
            case Fate::Drop: ++out.dropped; continue;
        }
        if (freshOf[i] < fresh.size()) placedAt[freshOf[i]] = kept.size();
        kept.push_back(std::move(willBe[i]));
        keptDepth.push_back(isNodeLine(kept.back()) ? depthOf(kept.back()) : -1);
    }

    // The record: the movie's lines, and after the movie's line that
    // precedes each in the bundle, the base's lines of the nodes kept
    // though the movie no longer has them.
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

    // The movie's lines that the bundle lacks, in groups of consecutive
    // lines: a group goes after the nearest earlier line of the movie's
    // version that is in the bundle, and after the node lines that follow
    // it deeper than any node of the group (placed before them, the group
    // would become their parent).
    struct Group {
        std::size_t anchor;
        long depth;  // the least depth of the group's node lines, LONG_MAX without any
        std::vector<std::string> lines;
    };
    std::vector<Group> groups;
    std::size_t anchor = 0;  // just past the last placed line
    bool inGroup = false;
    for (std::size_t n = 0; n < fresh.size(); ++n) {
        if (placedAt[n] != SIZE_MAX) {
            inGroup = false;
            anchor = placedAt[n] + 1;
            continue;
        }
        // Lines the author removed stay removed, unless forced.
        if ((inBase.count(freshKeys[n]) != 0 && !force) || inCurrent.count(freshKeys[n]) != 0) {
            continue;
        }
        if (!inGroup) groups.push_back({anchor, LONG_MAX, {}});
        inGroup = true;
        if (isNodeLine(fresh[n]))
            groups.back().depth = std::min(groups.back().depth, depthOf(fresh[n]));
        groups.back().lines.push_back(fresh[n]);
        ++out.added;
    }
    const FirstAtMost notDeeper(keptDepth);
    std::map<std::size_t, std::vector<std::string>> after;  // index in `kept` -> lines before it
    for (Group& g : groups) {
        const std::size_t at = g.depth == LONG_MAX ? g.anchor : notDeeper.find(g.anchor, g.depth);
        std::vector<std::string>& there = after[at];
        there.insert(there.end(), g.lines.begin(), g.lines.end());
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
    KeyTable table;
    const std::vector<int> baseKeys = table.keysOf(base), curKeys = table.keysOf(current);
    std::map<int, std::size_t> inCurrent;
    for (std::size_t i = 0; i < current.size(); ++i) inCurrent.emplace(curKeys[i], i);
    std::map<std::string, int> votes;
    int images = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const std::string_view was = imageOf(base[i]);
        const auto c = inCurrent.find(baseKeys[i]);
        if (!isNodeLine(base[i]) || was.substr(0, folder.size()) != folder || c == inCurrent.end())
            continue;
        ++images;
        const std::string_view rest = was.substr(folder.size());
        const std::string_view now = imageOf(current[c->second]);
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
        if (!isNodeLine(line) || imageOf(line).substr(0, from.size()) != from) continue;
        shim::BundleLine record = shim::readBundleLine(line);
        shim::NodeLine& node = std::get<shim::NodeLine>(record);
        node.image.replace(0, from.size(), to);
        shim::WrittenLine written = shim::writeBundleLine(record);
        if (written.ok()) line = std::move(written.text);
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
        const std::string_view image = imageOf(l);
        const std::size_t slash = image.rfind('/');
        if (slash != std::string_view::npos) {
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

#include "swf_outline.h"

#include <algorithm>
#include <cstddef>

namespace swf {
namespace {

// Chains the segments of one fill (each directed with the fill on the same
// side) into loops. A loop ends where it started or where no unused segment
// goes on (an outline the movie left open, which cairo closes when filling).
std::vector<SwfContour> loopsOf(const std::vector<SwfSegment>& segments) {
    std::vector<SwfContour> loops;
    if (segments.empty()) return loops;
    // The segments by start point, made when first needed (most outlines
    // come in drawing order); `next[k]` is the first entry of k's run of
    // equal starts not yet used, so every lookup skips used entries once.
    std::vector<std::size_t> byStart, next;
    std::vector<bool> used(segments.size(), false);
    auto take = [&](const SwfPoint& at) -> std::size_t {
        if (byStart.empty()) {
            byStart.resize(segments.size());
            for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
            std::stable_sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
                return segments[a].from < segments[b].from;
            });
            next.resize(byStart.size());
            for (std::size_t k = 0; k < next.size(); ++k) next[k] = k;
        }
        auto it = std::lower_bound(
            byStart.begin(), byStart.end(), at,
            [&](std::size_t i, const SwfPoint& p) { return segments[i].from < p; });
        if (it == byStart.end() || segments[*it].from != at) return segments.size();
        const auto first = static_cast<std::size_t>(it - byStart.begin());
        std::size_t k = next[first];
        while (k < byStart.size() && segments[byStart[k]].from == at && used[byStart[k]]) ++k;
        next[first] = k;
        if (k == byStart.size() || segments[byStart[k]].from != at) return segments.size();
        return byStart[k];
    };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        SwfContour loop;
        std::size_t cur = i;
        while (cur != segments.size()) {
            used[cur] = true;
            loop.segments.push_back(segments[cur]);
            if (segments[cur].to == segments[i].from) {
                loop.closed = true;
                break;
            }
            // The next segment in the movie's order, when it goes on from here.
            if (cur + 1 < segments.size() && !used[cur + 1] &&
                segments[cur + 1].from == segments[cur].to) {
                ++cur;
            } else {
                cur = take(segments[cur].to);
            }
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace

SwfOutlines outlinesOf(const SwfShape& shape) {
    SwfOutlines out;
    out.fills.resize(shape.fills.size());
    out.lines.resize(shape.lines.size());
    // Each fill's segments, directed so that the fill lies on the same side:
    // as drawn for fill 1 (its right), reversed for fill 0.
    std::vector<std::vector<SwfSegment>> fillSegments(shape.fills.size());
    for (const SwfEdge& e : shape.edges) {
        const SwfSegment forward{{e.x0, e.y0}, {e.cx, e.cy}, {e.x1, e.y1}, e.curved};
        if (e.fill1 != 0 && e.fill1 <= fillSegments.size()) {
            fillSegments[e.fill1 - 1].push_back(forward);
        }
        if (e.fill0 != 0 && e.fill0 <= fillSegments.size() && e.fill0 != e.fill1) {
            fillSegments[e.fill0 - 1].push_back(
                {forward.to, forward.control, forward.from, e.curved});
        }
        // Lines: runs of edges that follow each other in the movie's order.
        if (e.line != 0 && e.line <= out.lines.size()) {
            std::vector<SwfContour>& runs = out.lines[e.line - 1];
            if (runs.empty() || runs.back().segments.back().to != forward.from) runs.emplace_back();
            runs.back().segments.push_back(forward);
        }
    }
    for (std::size_t f = 0; f < fillSegments.size(); ++f) {
        out.fills[f] = loopsOf(fillSegments[f]);
        std::vector<SwfSegment>().swap(fillSegments[f]);
    }
    for (std::vector<SwfContour>& runs : out.lines) {
        for (SwfContour& r : runs) r.closed = r.segments.back().to == r.segments.front().from;
    }
    return out;
}

}  // namespace swf

/*
 * Orders collected findings and renders them as text lines or as one JSON object. A mark taken
 * from size() before a group of checks lets sortFrom order just what those checks added, leaving
 * earlier findings where they are.
 */
#include "findings.h"

#include <algorithm>

#include "text_format.h"

namespace authoring {
namespace {

std::string jsonString(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += shim::formatText("\\u%04x", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

void Reporter::sortFrom(std::size_t mark) {
    if (mark >= out_.size()) return;
    std::stable_sort(out_.begin() + static_cast<std::ptrdiff_t>(mark), out_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

std::string formatFinding(const Finding& finding) {
    const char* severity = finding.severity == Severity::Error ? "error" : "warning";
    if (finding.line <= 0) return finding.file + ": " + severity + ": " + finding.message;
    return finding.file + ":" + std::to_string(finding.line) + ": " + severity + ": " +
           finding.message;
}

std::string findingsJson(const std::vector<Finding>& findings) {
    int errors = 0;
    // Each comparison adds 0 or 1, and whatever is not an error is a warning: 5 findings with 2
    // errors give 3 warnings.
    for (const Finding& f : findings) errors += f.severity == Severity::Error;
    std::string out = shim::formatText("{\"errors\":%d,\"warnings\":%d,\"findings\":[", errors,
                                       static_cast<int>(findings.size()) - errors);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        out += (i == 0 ? "" : ",");
        out += "{\"file\":" + jsonString(f.file) + ",\"line\":" + std::to_string(f.line) +
               ",\"severity\":\"" + (f.severity == Severity::Error ? "error" : "warning") +
               "\",\"message\":" + jsonString(f.message) + "}";
    }
    return out + "]}";
}

}  // namespace authoring

/*
 * Resolves a relative path against the real directory tree one component at a time, ignoring case.
 * The text is first split into components; each is then looked up by listing the folder reached so
 * far, and the spelling found on disk extends both the folder listed next and the returned path. A
 * component without a match ends the search with an empty result.
 */
#include "case_match.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Entries of one folder compared, at most.
constexpr std::size_t kMaxEntries = 100000;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

std::string matchIgnoringCase(const std::string& gameDirectory, const std::string& relative) {
    std::vector<std::string> components;
    std::string part;
    // The added "/" flushes the last component, which would otherwise stay in `part`.
    for (const char c : relative + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") components.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    fs::path at = gameDirectory.empty() ? fs::path(".") : fs::path(gameDirectory);
    std::string found;
    for (const std::string& component : components) {
        if (component == "..") return {};
        std::vector<std::string> names;
        std::error_code error;
        fs::directory_iterator it(at, error);
        for (std::size_t n = 0; !error && it != fs::directory_iterator() && n < kMaxEntries;
             it.increment(error), ++n) {
            const std::string name = it->path().filename().string();
            if (equalIgnoringCase(name, component)) names.push_back(name);
        }
        if (names.empty()) return {};
        // Listing order is unspecified, so sorting makes the choice repeatable: of "Data" and
        // "data", "Data" is taken and only that folder is searched further.
        std::sort(names.begin(), names.end());
        at /= names.front();
        found += (found.empty() ? "" : "/") + names.front();
    }
    return found;
}

}  // namespace authoring

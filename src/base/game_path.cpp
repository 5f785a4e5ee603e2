/*
 * Judges path text from its characters alone and answers with a string literal, so a caller has
 * nothing to free. The checks run from the start of the path, through its single characters, to
 * the components between separators, and the first one that fails gives the reason. Only the
 * opening test touches the disk, and it does so after the text has passed. Nothing is kept between
 * calls.
 */
#include "game_path.h"

#include <cstddef>
#include <cstdio>

namespace shim {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is folded: `upperWord` must already be in upper case or its letters never match.
bool equalsUpper(std::string_view text, std::string_view upperWord) {
    if (text.size() != upperWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != upperWord[i]) return false;
    }
    return true;
}

// A port number of COMn or LPTn: 1 to 9, or the superscript 1, 2, 3 that
// Windows also accepts (UTF-8 C2 B9, C2 B2, C2 B3).
bool isPortDigit(std::string_view digit) {
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    return digit.size() == 2 && digit[0] == '\xC2' &&
           (digit[1] == '\xB9' || digit[1] == '\xB2' || digit[1] == '\xB3');
}

bool onlyDotsAndSpaces(std::string_view component) {
    for (const char c : component) {
        if (c != '.' && c != ' ') return false;
    }
    return true;
}

bool forbiddenCharacter(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return true;
    switch (c) {
        case '<':
        case '>':
        case '"':
        case '|':
        case '?':
        case '*': return true;
        default: return false;
    }
}

}  // namespace

bool isWindowsDeviceName(std::string_view component) {
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (equalsUpper(stem, "CON") || equalsUpper(stem, "PRN") || equalsUpper(stem, "AUX") ||
        equalsUpper(stem, "NUL") || equalsUpper(stem, "CONIN$") || equalsUpper(stem, "CONOUT$")) {
        return true;
    }
    // Keeps substr(3) below within range. "COM10" passes here but leaves "10", which is no port
    // digit, so it is an ordinary name.
    if (stem.size() < 4) return false;
    const std::string_view word = stem.substr(0, 3);
    return (equalsUpper(word, "COM") || equalsUpper(word, "LPT")) && isPortDigit(stem.substr(3));
}

const char* gamePathRefusal(std::string_view path) {
    if (path.empty()) return "an empty path";
    if (isSeparator(path[0])) {
        return path.size() > 1 && isSeparator(path[1])
                   ? "a UNC or device path: the path must be relative to the game directory"
                   : "an absolute path: the path must be relative to the game directory";
    }
    // Tested before the loop below, whose ':' check would otherwise report a drive as a file
    // stream.
    const char first = upper(path[0]);
    if (path.size() > 1 && path[1] == ':' && first >= 'A' && first <= 'Z') {
        return "a drive: the path must be relative to the game directory";
    }
    for (const char c : path) {
        if (c == ':') return "a ':', which names a file stream";
        if (forbiddenCharacter(c)) return "a character Windows file names cannot hold";
    }
    // Counts the named components still open: "a/../b" goes 1, 0, 1 and passes, while "a/../../b"
    // meets its second ".." at 0.
    std::size_t depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        const std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (depth == 0) return "a \"..\" that leaves the game directory";
            --depth;
            continue;
        }
        // Must follow the tests for "." and "..", which also consist of dots only.
        if (onlyDotsAndSpaces(component)) return "a name of only dots or spaces";
        if (isWindowsDeviceName(component)) return "a Windows device name";
        ++depth;
    }
    return nullptr;
}

bool gameFileOpens(const std::string& path) {
    if (gamePathRefusal(path) != nullptr) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace shim

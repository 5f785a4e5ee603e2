/*
 * Converts labels to and from their escaped form, and arbitrary text into a comment line.
 * Unescaping an escaped text gives the original; the reverse can differ, as a lone backslash comes
 * back doubled.
 */
#include "bundle_text_escapes.h"

namespace shim {

std::string unescapeBundleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end has no partner and is kept.
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'r' || next == 't' || next == '\\') {
                out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\');
                // Skipping the second character keeps an escaped backslash followed by n from
                // becoming a line feed.
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string escapeBundleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string commentLineText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "# ";
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged; a line feed becomes "\x0A".
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace shim

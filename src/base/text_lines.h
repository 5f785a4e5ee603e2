// Line and field splitting shared by the scene registry and the scene bundle
// loader.
//
// Both files are text: each line feed ends a line, a last line without a line
// feed is still a line, and a carriage return right before a line feed is
// dropped (CR LF files read like LF files on every platform). Lines may hold
// any bytes, NUL included. Fields are separated by single TAB characters and
// are never trimmed. A UTF-8 byte-order mark at the very start of the text is
// not part of the first line (editors on Windows write one).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace shim {

// The UTF-8 encoding of U+FEFF, which some editors put at the start of a file.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether `text` starts with a UTF-8 byte-order mark.
inline bool startsWithByteOrderMark(std::string_view text) {
    return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

// Calls `onLine(std::string_view)` for every line of `text`, in order.
template <class OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
    std::size_t start = startsWithByteOrderMark(text) ? kUtf8ByteOrderMark.size() : 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            onLine(text.substr(start));  // last line without a line feed
            return;
        }
        std::size_t end = feed;
        if (end > start && text[end - 1] == '\r') --end;
        onLine(text.substr(start, end - start));
        start = feed + 1;
    }
}

// Reads a file opened in binary mode ("rb") line by line with the same rules
// as forEachLine: exactly one carriage return before a line feed is dropped,
// and every other byte comes as stored (a 0x1A byte, which the Windows C
// runtime's text mode takes for the end of the file, included). The memory
// held is one read block plus the longest line seen so far.
class FileLineReader {
public:
    explicit FileLineReader(std::FILE* file);
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;

    // The next line, valid until the following call; false at the end.
    bool next(std::string_view& line);

private:
    bool fill();
    void skipByteOrderMark();

    std::FILE* file_;
    std::string buffer_;
    std::size_t start_ = 0;    // first byte of the current line in buffer_
    std::size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
    bool atEnd_ = false;
    bool atStart_ = true;  // the byte-order mark is looked for once
};

// Splits `line` at TAB characters into at most `count` fields; fields that the
// line does not have are left empty. Text after the last wanted field (from
// its closing TAB on) is ignored. Returns the number of fields present.
std::size_t splitTabFields(std::string_view line, std::string_view* fields, std::size_t count);

}  // namespace shim

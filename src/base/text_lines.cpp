#include "text_lines.h"

#include <cstring>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

namespace shim {

namespace {
constexpr std::size_t kReadBlock = 64 * 1024;
}

FileLineReader::FileLineReader(std::FILE* file) : file_(file) {}

bool FileLineReader::fill() {
    if (atEnd_ || file_ == nullptr) return false;
    // Drop the lines already handed out before growing the buffer.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kReadBlock);
    const std::size_t got = std::fread(&buffer_[old], 1, kReadBlock, file_);
    buffer_.resize(old + got);
    if (got == 0) atEnd_ = true;
    skipByteOrderMark();
    return got > 0;
}

void FileLineReader::skipByteOrderMark() {
    // Looked for in the first block only: fread fills the whole block unless
    // the file ends first, so the mark cannot be split across two reads.
    if (!atStart_) return;
    atStart_ = false;
    if (startsWithByteOrderMark(buffer_)) start_ = kUtf8ByteOrderMark.size();
}

bool FileLineReader::next(std::string_view& line) {
    for (;;) {
        const char* base = buffer_.data() + start_;
        const std::size_t available = buffer_.size() - start_;
        const void* feed = scanned_ < available
                               ? std::memchr(base + scanned_, '\n', available - scanned_)
                               : nullptr;
        if (feed != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - base);
            std::size_t length = at;
            if (length > 0 && base[length - 1] == '\r') --length;
            line = std::string_view(base, length);
            start_ += at + 1;
            scanned_ = 0;
            return true;
        }
        scanned_ = available;
        if (!fill()) {
            if (buffer_.size() == start_) return false;
            // Last line without a line feed.
            line = std::string_view(buffer_.data() + start_, buffer_.size() - start_);
            start_ = buffer_.size();
            scanned_ = 0;
            return true;
        }
    }
}

std::size_t splitTabFields(std::string_view line, std::string_view* fields, std::size_t count) {
    // One pass over the line, sixteen bytes at a time where it has them,
    // instead of one search call per field: bundle lines have about ten short
    // fields, and the call per field cost more than the scan.
    std::size_t present = 0;
    std::size_t start = 0;
    const char* const text = line.data();
    const std::size_t size = line.size();
    std::size_t i = 0;
    if (count == 0) return 0;
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8('\t');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tabs)));
        while (mask != 0) {
            const std::size_t tab = i + static_cast<std::size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            fields[present++] = std::string_view(text + start, tab - start);
            start = tab + 1;
            if (present == count) return present;
        }
    }
#endif
    for (; i < size; ++i) {
        if (text[i] != '\t') continue;
        fields[present++] = std::string_view(text + start, i - start);
        start = i + 1;
        if (present == count) return present;
    }
    fields[present++] = std::string_view(text + start, size - start);
    for (std::size_t j = present; j < count; ++j) fields[j] = std::string_view();
    return present;
}

}  // namespace shim

// Reading a TAB-separated line field by field in one pass: the scene-data
// reader's internal, included by no header.
//
// The scene bundle's node lines are mostly numbers: splitting a line at its
// TABs first and then reading each number field walks every byte twice and
// costs a call per field. A cursor reads the next field and, for a number,
// its value in the same walk. The common forms ("12", "0.75", "-3") are read
// right there; every other form is handed to parseCInt32 / parseCDouble, so
// each field reads exactly as splitTabFields followed by those functions
// would read it (a field the line does not have is empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

#include "number_text.h"

namespace shim {

class TabFieldCursor {
public:
    explicit TabFieldCursor(std::string_view line)
        : next_(line.data()), end_(line.data() + line.size()) {}

    // The next field as it stands; empty once the line has no more fields.
    std::string_view text() {
        const char* const start = next_;
        const char* p = start;
#if defined(__SSE2__)
        // Sixteen bytes at a time while the line has them: image paths are
        // long enough for this to beat the byte loop.
        const __m128i tabs = _mm_set1_epi8('\t');
        while (end_ - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tabs)));
            if (mask != 0) return finishField(start, p + __builtin_ctz(mask));
            p += 16;
        }
#endif
        while (p != end_ && *p != '\t') ++p;
        return finishField(start, p);
    }

    // Passes over the next field.
    void skip() { text(); }

    // Everything after the fields read so far (after the TAB that ended the
    // last one), as it stands.
    std::string_view rest() const {
        return std::string_view(next_, static_cast<std::size_t>(end_ - next_));
    }

    // The next field as parseCInt32 reads it.
    std::int32_t cInt32() {
        const char* const start = next_;
        const char* p = start;
        // Up to nine digits fit the range without saturating.
        std::int32_t value = 0;
        while (p != end_ && p - start < 9 && static_cast<unsigned char>(*p - '0') <= 9) {
            value = value * 10 + (*p - '0');
            ++p;
        }
        if (p != start && (p == end_ || *p == '\t')) {
            finishField(start, p);
            return value;
        }
        next_ = start;  // some other form: the whole field to the full reader
        return parseCInt32(text());
    }

    // The next field as parseCDouble reads it.
    double cDouble() {
        const char* const start = next_;
        const char* p = start;
        const bool negative = p != end_ && *p == '-';
        if (p != end_ && (*p == '-' || *p == '+')) ++p;
        // An optional sign, then at most 15 digits with at most one point:
        // read exactly at once, as parseCDouble reads them.
        std::int64_t mantissa = 0;
        int digits = 0;
        int fraction = -1;  // digits after the point; -1 while no point was seen
        for (; p != end_ && *p != '\t'; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p - '0');
            if (digit <= 9) {
                if (++digits > 15) break;  // too many for the exact form
                mantissa = mantissa * 10 + static_cast<std::int64_t>(digit);
                if (fraction >= 0) ++fraction;
            } else if (*p == '.' && fraction < 0) {
                fraction = 0;
            } else {
                digits = 0;  // some other form: the full reader decides
                break;
            }
        }
        if (digits > 0 && digits <= 15 && (p == end_ || *p == '\t')) {
            finishField(start, p);
            const double value = exactDecimal(mantissa, fraction < 0 ? 0 : fraction);
            return negative ? -value : value;
        }
        next_ = start;
        return parseCDouble(text());
    }

private:
    // The field [start, stop), stepping past the TAB at `stop` if there is one.
    std::string_view finishField(const char* start, const char* stop) {
        next_ = stop == end_ ? end_ : stop + 1;
        return std::string_view(start, static_cast<std::size_t>(stop - start));
    }

    const char* next_;
    const char* end_;
};

}  // namespace shim

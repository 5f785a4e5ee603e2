// printf-style formatting that does not depend on the C runtime or the locale.
//
// Log lines and warning messages are formatted here rather than by the C
// runtime so that a game that changed the process locale, or runs on a
// different C runtime, gets the same text. Supported: flags - + space 0 #,
// width and precision (also *), length modifiers hh h l ll z j t L I64, and
// the conversions d i u o x X c s p f F e E g G %. "%p" prints 16 upper-case
// hex digits, as the Windows C runtime does. "%n" takes its pointer argument
// and writes nothing through it; unknown conversions are copied as text.
#pragma once

#include <cstdarg>
#include <string>

// The formatter follows the C99 conventions whatever the platform's C
// runtime does (%zu, %lld, ...), so the compiler checks formats by those.
#if defined(__clang__)
#    define YOXI_PRINTF_FORMAT(formatIndex, firstArgument) \
        __attribute__((format(printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#    define YOXI_PRINTF_FORMAT(formatIndex, firstArgument) \
        __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#    define YOXI_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

namespace shim {

std::string formatTextV(const char* format, va_list args);
std::string formatText(const char* format, ...) YOXI_PRINTF_FORMAT(1, 2);

}  // namespace shim

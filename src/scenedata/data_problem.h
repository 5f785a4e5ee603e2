// A problem the scene-data reader found in a registry or bundle file: where
// (file and line), how bad, and what, printed the way a compiler does
// ("path:line: warning: message").
#pragma once

#include <string>

namespace shim {

enum class ProblemSeverity { Warning, Error };

struct DataProblem {
    std::string file;
    int line = 0;  // 1 for the first line; 0 for the file as a whole
    ProblemSeverity severity = ProblemSeverity::Warning;
    std::string message;

    // "file:line: error: message" (without ":line" for the file as a whole).
    std::string text() const;
};

// What the reader of one line says about it; the document reader adds the
// file and line.
struct LineProblem {
    ProblemSeverity severity = ProblemSeverity::Warning;
    std::string message;
};

}  // namespace shim

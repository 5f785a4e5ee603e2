/*
 * Formats a problem as text, leaving out the line number when it is 0.
 */
#include "data_problem.h"

namespace shim {

std::string DataProblem::text() const {
    std::string out = file;
    if (line > 0) out += ':' + std::to_string(line);
    out += severity == ProblemSeverity::Error ? ": error: " : ": warning: ";
    out += message;
    return out;
}

}  // namespace shim

// What the checker found: each problem at the file and line that causes it,
// as "path:line: error|warning: message" (the path relative to the game
// directory, like a compiler's), or as JSON for other tools.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace authoring {

enum class Severity { Warning, Error };

struct Finding {
    std::string file;  // relative to the game directory, '/' between folders
    int line = 0;      // 1-based; 0 when the finding concerns the whole file
    Severity severity = Severity::Error;
    std::string message;
};

// Collects findings into a list the caller owns.
class Reporter {
public:
    explicit Reporter(std::vector<Finding>& out) : out_(out) {}
    void add(const std::string& file, int line, Severity severity, std::string message) {
        out_.push_back(Finding{file, line, severity, std::move(message)});
    }
    void error(const std::string& file, int line, std::string message) {
        add(file, line, Severity::Error, std::move(message));
    }
    void warning(const std::string& file, int line, std::string message) {
        add(file, line, Severity::Warning, std::move(message));
    }
    // How many findings there are so far (a mark for sortFrom).
    std::size_t size() const { return out_.size(); }
    // Puts the findings made since `mark` in line order (those of the whole
    // file first), keeping the order of findings on one line.
    void sortFrom(std::size_t mark);

private:
    std::vector<Finding>& out_;
};

// "file:line: error: message" (or "file: warning: message" without a line).
std::string formatFinding(const Finding& finding);

// {"errors":N,"warnings":M,"findings":[{"file":…,"line":…,"severity":…,"message":…},…]}
std::string findingsJson(const std::vector<Finding>& findings);

}  // namespace authoring

#include "game_input_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "number_text.h"
#include "shim_log.h"
#include "text_lines.h"

namespace shim {

namespace {

constexpr const char* kInputPath = "uiassets/input.tsv";

// "on" and "off"; anything else leaves the setting as it was.
void readSwitch(std::string_view value, bool& setting) {
    if (value == "on") setting = true;
    if (value == "off") setting = false;
}

// An event kind: a decimal integer with an optional sign; other text is not
// taken, so a typing error cannot make every event of kind 0 a click.
void readKind(std::string_view value, bool& has, std::int32_t& kind) {
    std::size_t digits = value.size() > 0 && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    if (digits >= value.size()) return;
    for (std::size_t i = digits; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return;
    }
    has = true;
    kind = parseCInt32(value);
}

void readLine(std::string_view line, InputSettings& settings) {
    if (line.empty() || line[0] == '#') return;
    std::string_view fields[2];
    if (splitTabFields(line, fields, 2) < 2) return;
    const std::string_view key = fields[0];
    const std::string_view value = fields[1];
    if (key == "mouse") readSwitch(value, settings.mouse);
    if (key == "hover") readSwitch(value, settings.hover);
    if (key == "button-down") readKind(value, settings.hasButtonDown, settings.buttonDown);
    if (key == "button-up") readKind(value, settings.hasButtonUp, settings.buttonUp);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

InputSettings readInputFile() {
    InputSettings settings;
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(kInputPath, "rb"));  // binary: every byte as stored
    if (!file) return settings;
    FileLineReader reader(file.get());
    std::string_view line;
    while (reader.next(line)) readLine(line, settings);
    // What the game's mouse will do, for the author: a kind left out shows as "-".
    const std::string down = settings.hasButtonDown ? formatInt64(settings.buttonDown) : "-";
    const std::string up = settings.hasButtonUp ? formatInt64(settings.buttonUp) : "-";
    shimLog("input: %s: mouse %s, hover %s, button-down %s, button-up %s", kInputPath,
            settings.mouse ? "on" : "off", settings.hover ? "on" : "off", down.c_str(), up.c_str());
    return settings;
}

}  // namespace

const InputSettings& gameInputSettings() {
    // Read once; a file that cannot be read leaves the mouse off.
    static const InputSettings settings = [] {
        try {
            return readInputFile();
        } catch (...) {
            return InputSettings();
        }
    }();
    return settings;
}

InputSettings parseInputSettings(std::string_view text) {
    InputSettings settings;
    forEachLine(text, [&](std::string_view line) { readLine(line, settings); });
    return settings;
}

}  // namespace shim

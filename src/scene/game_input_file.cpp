#include "game_input_file.h"

#include <string>

#include "field_numbers.h"
#include "number_text.h"
#include "scene_data_document.h"
#include "setting_line.h"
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
    if (!isPlainInteger(value)) return;
    has = true;
    kind = parseCInt32(value);
}

void readLine(std::string_view line, InputSettings& settings) {
    SettingLine setting;
    if (!readSettingLine(line, setting)) return;
    if (setting.key == "mouse") readSwitch(setting.value, settings.mouse);
    if (setting.key == "hover") readSwitch(setting.value, settings.hover);
    if (setting.key == "button-down") {
        readKind(setting.value, settings.hasButtonDown, settings.buttonDown);
    }
    if (setting.key == "button-up")
        readKind(setting.value, settings.hasButtonUp, settings.buttonUp);
}

InputSettings readInputFile() {
    InputSettings settings;
    std::string bytes;
    if (!readDataFile(kInputPath, bytes)) return settings;
    settings = parseInputSettings(bytes);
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

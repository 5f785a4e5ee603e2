/*
 * Splits a settings line into key and value views of the caller's text, leaving `out` untouched on
 * failure.
 */
#include "setting_line.h"

#include "text_lines.h"

namespace shim {

bool readSettingLine(std::string_view line, SettingLine& out) {
    if (line.empty() || line[0] == '#') return false;
    std::string_view fields[2];
    if (splitTabFields(line, fields, 2) < 2) return false;
    out.key = fields[0];
    out.value = fields[1];
    return true;
}

}  // namespace shim

// Whether a path text from outside (a bundle's image, a name the tools are
// about to write) names a place inside the game directory that Windows can
// open as an ordinary file. The DLL and the authoring tools share this one
// rule, so what the tools write is what the DLL accepts.
#pragma once

#include <string>
#include <string_view>

namespace shim {

// Why `path` is not a relative path to an ordinary file inside the game
// directory, or null when it is. Separators are '/' and '\' alike. Refused:
// an empty path; an absolute path (one leading separator); a UNC or device
// path (two leading separators: a server share, or the "?" and "." device
// prefixes); a drive ("Z:"), or a file stream (any other ':'); a ".." that
// climbs above the start; a component of dots and spaces only (other than
// "." and ".."), which Windows reads as something else; a Windows device name
// (see isWindowsDeviceName); and control characters or the characters
// < > " | ? * that no Windows file name holds.
const char* gamePathRefusal(std::string_view path);

// True when one path component is a name Windows opens as a device rather
// than a file: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (also with the
// superscript digits 1, 2 and 3), CONIN$ or CONOUT$, in any case, taken up to
// the first dot and without trailing spaces ("aux.png", "Com1 .txt", "nul.").
bool isWindowsDeviceName(std::string_view component);

// True when `path` is not refused (see gamePathRefusal) and opens for
// reading: whether a game file a bundle names is there to be shown.
bool gameFileOpens(const std::string& path);

}  // namespace shim

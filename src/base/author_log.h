// The author's log: lines for scene authors that explain the default log's
// lines (why a movie or image was not found, where the focus went). Off
// unless the environment variable YOXI_SHIM_AUTHOR_LOG begins with "1"; with
// it off the log is exactly the default log. Each line begins with
// "author: " and follows the line it explains.
#pragma once

namespace shim {

// Whether the author's lines are written. The variable is read on the first
// call of the process.
bool authorLogOn();

// Reads the variable again on the next call (for tests that change it).
void forgetAuthorLogSwitch();

}  // namespace shim

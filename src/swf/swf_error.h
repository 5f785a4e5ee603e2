// The one error of the movie reader: what is wrong and where, in words a
// user can act on ("movie.swf: truncated: tag DefineShape3 at byte 812 ...").
#pragma once

#include <stdexcept>
#include <string>

namespace swf {

class SwfError : public std::runtime_error {
public:
    explicit SwfError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace swf

// What of a movie's content the importer draws and what it steps over: the
// one list the reader consults when it counts what the report calls
// skipped, so the report names only what is really left out.
#pragma once

#include <string>
#include <vector>

namespace swf {

struct SwfFeature {
    const char* kind;  // as the report names it ("filter", "morph shape", ...)
    bool drawn;
};

// Every kind of content the reader tells apart, drawn or not.
const std::vector<SwfFeature>& swfFeatures();

// Whether content of this kind is drawn; kinds not in the list are not.
bool isDrawn(const std::string& kind);

}  // namespace swf

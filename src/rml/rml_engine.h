// What the RmlUi backend asks of RmlUi itself, behind a small interface so the
// switch, the per-player registry and the document around it need no RmlUi
// type. Builds made with RmlUi provide rmluiEngine(); tests install their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shim {

struct RmlEdit;

class RmlEngine {
public:
    virtual ~RmlEngine() = default;
    // Installs the library's render and system interfaces and initialises
    // RmlUi; false when RmlUi's initialisation fails.
    virtual bool initialise() = 0;
    // Loads the font face in a file as a fallback face registered under
    // `family`, whatever family the file itself declares; false when the file
    // cannot be read or holds no face.
    virtual bool loadFontFace(const std::string& path, const std::string& family) = 0;
    // A new context of that name and size, or null.
    virtual void* createContext(const std::string& name, std::int32_t width,
                                std::int32_t height) = 0;
    // Loads an RML text into the context and shows the document; the
    // document, or null when it did not load.
    virtual void* loadDocument(void* context, const std::string& rml) = 0;
    // Applies edits, in order, to the elements of a loaded document; an edit
    // whose element is not there is skipped.
    virtual void applyEdits(void* document, const std::vector<RmlEdit>& edits) = 0;
    // Sizes, updates and renders the context.
    virtual void renderContext(void* context, std::int32_t width, std::int32_t height) = 0;
    // Removes the context (and its document) from RmlUi.
    virtual void removeContext(void* context) = 0;
};

// The RmlUi engine of this build, or null when the library was built without
// RmlUi.
RmlEngine* rmluiEngine();

}  // namespace shim

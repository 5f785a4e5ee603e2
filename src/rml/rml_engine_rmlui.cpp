// The backend's use of RmlUi: the system interface, the bring-up and the
// contexts. Compiled only when the build found RmlUi 6.
#include <RmlUi/Core.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "document_sync.h"
#include "gdraw_render_interface_rmlui.h"
#include "rml_backend.h"
#include "rml_engine.h"

namespace shim {

// RmlUi's clock is the drawn player's; its warnings and errors go to the log.
class SysIface : public Rml::SystemInterface {
public:
    ~SysIface() override = default;
    double GetElapsedTime() override { return rmlElapsedTime(); }
    bool LogMessage(Rml::Log::Type type, const Rml::String& message) override {
        logRmlMessage(static_cast<int>(type), message);
        return true;
    }
};

namespace {

static_assert(Rml::Log::LT_ALWAYS == 0 && Rml::Log::LT_ERROR == 1 && Rml::Log::LT_ASSERT == 2 &&
                  Rml::Log::LT_WARNING == 3 && Rml::Log::LT_INFO == 4 && Rml::Log::LT_DEBUG == 5,
              "logRmlMessage takes RmlUi's log levels by value");

class RmluiEngine : public RmlEngine {
public:
    bool initialise() override {
        Rml::SetRenderInterface(&gdrawRenderInterface());
        // Never destroyed: RmlUi keeps using it until the process ends.
        if (system_ == nullptr) system_ = new SysIface();
        Rml::SetSystemInterface(system_);
        return Rml::Initialise();
    }
    bool loadFontFace(const std::string& path, const std::string& family) override {
        // Loaded from memory, so that the face is registered under the
        // document's family rather than the one inside the file. RmlUi reads
        // the bytes for as long as it runs, which is to the end of the
        // process: once handed over they are kept with the engine, which is
        // never destroyed (a face of a multi-weight file may be registered
        // before a later one fails).
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::vector<Rml::byte> read{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
        if (in.bad() || read.empty()) return false;
        const std::vector<Rml::byte>& bytes = fontFiles_.emplace_back(std::move(read));
        return Rml::LoadFontFace(Rml::Span<const Rml::byte>(bytes.data(), bytes.size()), family,
                                 Rml::Style::FontStyle::Normal, Rml::Style::FontWeight::Auto, true,
                                 0);
    }
    void* createContext(const std::string& name, std::int32_t width, std::int32_t height) override {
        return Rml::CreateContext(name, Rml::Vector2i(width, height));
    }
    void* loadDocument(void* context, const std::string& rml) override {
        Rml::ElementDocument* document =
            static_cast<Rml::Context*>(context)->LoadDocumentFromMemory(rml,
                                                                        "[document from memory]");
        if (document != nullptr) document->Show();
        return document;
    }
    void applyEdits(void* document, const std::vector<RmlEdit>& edits) override {
        for (const RmlEdit& edit : edits) {
            Rml::Element* element = static_cast<Rml::ElementDocument*>(document);
            for (const int index : edit.path) {
                if (element == nullptr || index < 0 || index >= element->GetNumChildren()) {
                    element = nullptr;
                    break;
                }
                element = element->GetChild(index);
            }
            if (element == nullptr) continue;
            switch (edit.kind) {
                case RmlEdit::Kind::SetAttribute:
                    element->SetAttribute(edit.name, edit.value);
                    break;
                case RmlEdit::Kind::RemoveAttribute: element->RemoveAttribute(edit.name); break;
                case RmlEdit::Kind::SetInnerRml: element->SetInnerRML(edit.value); break;
            }
        }
    }
    void renderContext(void* context, std::int32_t width, std::int32_t height) override {
        auto* c = static_cast<Rml::Context*>(context);
        c->SetDimensions(Rml::Vector2i(width, height));
        c->Update();
        c->Render();
    }
    void removeContext(void* context) override {
        // Copied: the context, and the name it holds, go during the call.
        const Rml::String name = static_cast<Rml::Context*>(context)->GetName();
        Rml::RemoveContext(name);
    }

private:
    SysIface* system_ = nullptr;
    std::deque<std::vector<Rml::byte>> fontFiles_;  // a deque: the bytes never move
};

}  // namespace

RmlEngine* rmluiEngine() {
    static RmluiEngine* instance = new RmluiEngine();
    return instance;
}

}  // namespace shim

// The backend's use of RmlUi: the system interface, the bring-up and the
// contexts. Compiled only when the build found RmlUi 6.
#include <RmlUi/Core.h>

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
    bool loadFontFace(const std::string& path) override {
        return Rml::LoadFontFace(path, true, Rml::Style::FontWeight::Auto, 0);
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
};

}  // namespace

RmlEngine* rmluiEngine() {
    static RmluiEngine* instance = new RmluiEngine();
    return instance;
}

}  // namespace shim

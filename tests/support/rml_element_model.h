// A small stand-in for the element tree RmlUi builds from the library's RML:
// it reads the document's body as the library writes it (div and span
// elements with attributes in double quotes, text inside spans), applies
// RmlEdits the way the RmlUi engine does, and writes the body back. Tests
// compare the edited tree with a document written afresh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document_sync.h"
#include "rml_document.h"

namespace rmlmodel {

struct Element {
    std::string tag;
    // name, value; written back as class, id, style (the library's order).
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // text before the first child element (a span's label)
    std::vector<std::unique_ptr<Element>> children;

    std::string* attribute(const std::string& name) {
        for (auto& a : attributes)
            if (a.first == name) return &a.second;
        return nullptr;
    }
};

// Reads `rml` as the content of `parent` (replacing what it held). False
// when the text is not of the library's shape.
inline bool readContent(Element& parent, const std::string& rml) {
    parent.children.clear();
    parent.text.clear();
    std::vector<Element*> open{&parent};
    std::size_t at = 0;
    while (at < rml.size()) {
        if (rml.compare(at, 2, "</") == 0) {
            const std::size_t end = rml.find('>', at);
            if (end == std::string::npos || open.size() < 2) return false;
            if (rml.substr(at + 2, end - at - 2) != open.back()->tag) return false;
            open.pop_back();
            at = end + 1;
        } else if (rml[at] == '<') {
            auto element = std::make_unique<Element>();
            std::size_t p = at + 1;
            while (p < rml.size() && rml[p] != ' ' && rml[p] != '>') element->tag += rml[p++];
            while (p < rml.size() && rml[p] == ' ') {
                const std::size_t equals = rml.find("=\"", p);
                const std::size_t close = rml.find('"', equals + 2);
                if (equals == std::string::npos || close == std::string::npos) return false;
                element->attributes.emplace_back(rml.substr(p + 1, equals - p - 1),
                                                 rml.substr(equals + 2, close - equals - 2));
                p = close + 1;
            }
            if (p >= rml.size() || rml[p] != '>') return false;
            Element* raw = element.get();
            open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            at = p + 1;
        } else {
            const std::size_t end = rml.find('<', at);
            open.back()->text += rml.substr(at, end - at);
            at = end == std::string::npos ? rml.size() : end;
        }
    }
    return open.size() == 1;
}

inline void writeContent(std::string& out, const Element& parent) {
    out += parent.text;
    for (const auto& child : parent.children) {
        out += "<" + child->tag;
        for (const char* name : {"class", "id", "style"}) {
            for (const auto& a : child->attributes)
                if (a.first == name) out += " " + a.first + "=\"" + a.second + "\"";
        }
        out += ">";
        writeContent(out, *child);
        out += "</" + child->tag + ">";
    }
}

// The body of a whole document the library wrote, or of the model.
class Document {
public:
    // False when `rml` is not a document of the library's shape.
    bool load(const std::string& rml) {
        const std::size_t open = rml.find("<body");
        const std::size_t start = rml.find('>', open);
        const std::size_t end = rml.rfind(shim::kDocumentTail);
        if (open == std::string::npos || start == std::string::npos || end == std::string::npos)
            return false;
        return readContent(body_, rml.substr(start + 1, end - start - 1));
    }
    // Applies edits as the RmlUi engine does: an edit whose element is not
    // there is skipped (and counted).
    void apply(const std::vector<shim::RmlEdit>& edits) {
        for (const shim::RmlEdit& edit : edits) {
            Element* element = &body_;
            for (int index : edit.path) {
                if (element == nullptr || index < 0 ||
                    index >= static_cast<int>(element->children.size())) {
                    element = nullptr;
                    break;
                }
                element = element->children[static_cast<std::size_t>(index)].get();
            }
            if (element == nullptr) {
                ++missed;
                continue;
            }
            switch (edit.kind) {
                case shim::RmlEdit::Kind::SetAttribute:
                    if (std::string* value = element->attribute(edit.name)) {
                        *value = edit.value;
                    } else {
                        element->attributes.emplace_back(edit.name, edit.value);
                    }
                    break;
                case shim::RmlEdit::Kind::RemoveAttribute:
                    for (auto it = element->attributes.begin(); it != element->attributes.end();
                         ++it) {
                        if (it->first == edit.name) {
                            element->attributes.erase(it);
                            break;
                        }
                    }
                    break;
                case shim::RmlEdit::Kind::SetInnerRml:
                    if (!readContent(*element, edit.value)) ++malformed;
                    break;
            }
        }
    }
    std::string body() const {
        std::string out;
        writeContent(out, body_);
        return out;
    }
    int missed = 0;
    int malformed = 0;

private:
    Element body_;
};

// The body content of a document the library wrote.
inline std::string bodyOf(const std::string& rml) {
    Document d;
    return d.load(rml) ? d.body() : std::string("(not a document of the library's shape)");
}

}  // namespace rmlmodel

// Immutable text that many nodes can hold at the cost of one copy.
//
// A node's image path is read often and changed rarely, and a scene names the
// same few files from many nodes ("scenes/MainMenu/PlayButton.png" on every
// button): holding it as SharedText lets those nodes share one heap copy.
// Setting new text makes a new copy and leaves every other holder's text as
// it was, so sharing is never visible. Reads see a plain std::string (empty
// when no text was set); any bytes are kept, NUL included.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace shim {

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text) { assign(text); }
    explicit SharedText(const std::string& text) { assign(text); }
    explicit SharedText(const char* text) { assign(std::string_view(text)); }

    SharedText& operator=(std::string_view text) { return assign(text); }
    SharedText& operator=(const std::string& text) { return assign(text); }
    SharedText& operator=(const char* text) { return assign(std::string_view(text)); }

    // A copy of its own of `text` (none for empty text).
    SharedText& assign(std::string_view text);

    const std::string& str() const { return text_ ? *text_ : emptyText(); }
    operator const std::string&() const { return str(); }  // NOLINT: reads as a string
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    bool empty() const { return size() == 0; }

    // Whether both hold the very same copy (not only equal text).
    bool sharesWith(const SharedText& other) const {
        return text_ != nullptr && text_ == other.text_;
    }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    friend bool operator!=(const SharedText& a, const SharedText& b) { return !(a == b); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator!=(const SharedText& a, std::string_view b) { return !(a == b); }
    friend bool operator==(std::string_view a, const SharedText& b) { return b == a; }
    friend bool operator!=(std::string_view a, const SharedText& b) { return !(b == a); }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator!=(const SharedText& a, const std::string& b) { return !(a == b); }
    friend bool operator==(const std::string& a, const SharedText& b) { return b == a; }
    friend bool operator!=(const std::string& a, const SharedText& b) { return !(b == a); }
    friend bool operator==(const SharedText& a, const char* b) {
        return a.str() == std::string_view(b);
    }
    friend bool operator!=(const SharedText& a, const char* b) { return !(a == b); }

private:
    static const std::string& emptyText();

    std::shared_ptr<const std::string> text_;  // null for empty text
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

}  // namespace shim

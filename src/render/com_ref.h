// Owned references to COM objects (Direct3D's interfaces): each holder
// releases what it holds exactly once, when it is reset or goes, so no
// reference the renderer takes can leak or be released twice. Used by the
// Windows platform files only; it calls nothing but AddRef and Release.
#pragma once

#include <cstddef>
#include <utility>

namespace shim {

// One reference, like a smart pointer.
template <class T>
class Com {
public:
    Com() = default;
    // Takes over a reference the caller already holds.
    explicit Com(T* adopted) : p_(adopted) {}
    // Takes a reference of its own to an object someone else holds.
    static Com shared(T* object) {
        if (object != nullptr) object->AddRef();
        return Com(object);
    }
    Com(const Com& other) : p_(other.p_) {
        if (p_ != nullptr) p_->AddRef();
    }
    Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Com& operator=(Com other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Com() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For a getter's out parameter: releases what is held first.
    T** put() {
        reset();
        return &p_;
    }
    // For the setters that take an array of one.
    T* const* address() const { return &p_; }
    void reset() {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
    }

private:
    T* p_ = nullptr;
};

// A fixed array of references, as the context's getters fill them.
template <class T, std::size_t N>
class ComArray {
public:
    ComArray() = default;
    ComArray(const ComArray&) = delete;
    ComArray& operator=(const ComArray&) = delete;
    ~ComArray() { reset(); }

    static constexpr std::size_t size() { return N; }
    // For a getter: releases what is held first. The getter may fill any
    // entry.
    T** put() {
        reset();
        filled_ = N;
        return items_;
    }
    // The getter said how many entries it filled, from the first on (as the
    // context's getters of shaders and their class instances do): the others
    // stayed empty, and releasing looks at the filled ones only. A large
    // array of class instances, mostly empty, is then not walked twice per
    // batch.
    void filledOnly(std::size_t n) {
        if (n < filled_) filled_ = n;
    }
    T* const* data() const { return items_; }
    T* operator[](std::size_t i) const { return items_[i]; }
    void reset() {
        for (std::size_t i = 0; i < filled_; ++i) {
            if (items_[i] != nullptr) std::exchange(items_[i], nullptr)->Release();
        }
        filled_ = 0;
    }

private:
    T* items_[N] = {};
    // Entries past this one are empty.
    std::size_t filled_ = 0;
};

}  // namespace shim

// Helpers for the exported layer: nothing crosses the boundary as an
// exception. Each entry point runs its body through guarded(), which turns
// any exception (in practice only allocation failure) into the entry point's
// documented "nothing done" result.
#pragma once

#include <utility>

namespace shim {

template <class Result, class Body>
Result guarded(Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return fallback;
    }
}

template <class Body>
void guardedVoid(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace shim

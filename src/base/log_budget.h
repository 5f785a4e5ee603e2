// A process-wide budget of log lines, for messages that could repeat without
// end: a line is written while the budget lasts, and the count stops at 0
// instead of wrapping. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace shim {

class LogBudget {
public:
    explicit constexpr LogBudget(std::int32_t lines) : left_(lines) {}
    LogBudget(const LogBudget&) = delete;
    LogBudget& operator=(const LogBudget&) = delete;

    // Takes one line; false once the budget is spent.
    bool take() {
        std::int32_t left = left_.load();
        while (left > 0) {
            if (left_.compare_exchange_weak(left, left - 1)) return true;
        }
        return false;
    }

    // Whether a line is left, without taking it.
    bool lasts() const { return left_.load() > 0; }

private:
    std::atomic<std::int32_t> left_;
};

}  // namespace shim

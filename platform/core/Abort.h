#pragma once

#include <exception>

namespace core {

// The silent abort: stops the current action without a message. The handler
// guard drops it; it is never shown to the user.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Throws Abort.
[[noreturn]] void abort();

} // namespace core

// The message of the exception that a callable throws.
#pragma once

#include <exception>
#include <string>

template <typename F>
std::string message_of(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

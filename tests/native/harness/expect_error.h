// The one way the tests assert an exception's message: EXPECT_ERROR checks
// that a statement throws an exception of the given type (std::exception for
// any) with exactly the given message; thrown<E>(f) gives the message for
// the checks that read it otherwise (a part of it, a table of cases).
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

#define EXPECT_ERROR(stmt, type, msg)                                              \
    do {                                                                           \
        try {                                                                      \
            stmt;                                                                  \
            ADD_FAILURE() << "no exception from " #stmt;                           \
        } catch (const type& e_) {                                                 \
            EXPECT_EQ(std::string(e_.what()), std::string(msg)) << #stmt;          \
        } catch (...) {                                                            \
            ADD_FAILURE() << #stmt " threw another kind of exception: "            \
                          << ::kvtest::handled_message();                          \
        }                                                                          \
    } while (0)

namespace kvtest {

// The message of the exception being handled.
inline std::string handled_message() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "(not a standard exception)";
    }
}

}  // namespace kvtest

// The message of the exception of type E (a standard exception or a C
// string) that f throws; "no exception" when f returns. An exception of
// another type passes on.
template <class E = std::exception, class F>
std::string thrown(F f) {
    try {
        f();
    } catch (const E& e) {
        if constexpr (std::is_base_of_v<std::exception, E>)
            return e.what();
        else
            return e;
    }
    return "no exception";
}

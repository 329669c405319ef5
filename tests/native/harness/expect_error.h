// Checks that a statement throws an exception of a given standard type with
// exactly the given message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#define EXPECT_ERROR(stmt, type, msg)                                              \
    do {                                                                           \
        try {                                                                      \
            stmt;                                                                  \
            ADD_FAILURE() << "no exception from " #stmt;                           \
        } catch (const type& e_) {                                                 \
            EXPECT_EQ(std::string(e_.what()), std::string(msg)) << #stmt;          \
        } catch (const std::exception& e_) {                                       \
            ADD_FAILURE() << #stmt " threw another kind of exception: " << e_.what(); \
        }                                                                          \
    } while (0)

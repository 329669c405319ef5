// Pieces of the tests that read a sampler's progress text: standard output
// captured while a run lasts, split into lines and searched.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <string>
#include <vector>

// Captures standard output into *out until it goes out of scope, also when
// an exception passes.
struct capture {
    std::string* out;
    explicit capture(std::string* o) : out(o) { testing::internal::CaptureStdout(); }
    ~capture() { *out = testing::internal::GetCapturedStdout(); }
    capture(const capture&) = delete;
    capture& operator=(const capture&) = delete;
};

// The result of f, run with standard output captured into *out (dropped
// when out is null), also when f throws.
template <class F>
auto quietly(F f, std::string* out = nullptr) {
    std::string dropped;
    const capture c(out ? out : &dropped);
    return f();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Position of the first line equal to s at or after `from`; -1 when none.
inline long find(const std::vector<std::string>& v, const std::string& s, long from = 0) {
    for (long i = from; i < static_cast<long>(v.size()); ++i)
        if (v[i] == s) return i;
    return -1;
}

// Expects the labels at the given offsets from line `at`.
inline void expect_lines(const std::vector<std::string>& v, long at,
                         const std::vector<std::pair<int, std::string>>& labels) {
    ASSERT_GE(at, 0);
    for (const auto& [off, s] : labels) {
        ASSERT_LT(at + off, static_cast<long>(v.size()));
        EXPECT_EQ(v[at + off], s) << "line " << at + off;
    }
}

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "entry/entry.h"
#include "rsession.h"

namespace {

// Runs the frame in a top-level context of its own, so that the R error it
// raises ends there; returns true when it completed without an R error and
// writes R's last error message to msg otherwise.
bool runframe(const std::function<SEXP()>& body, std::string& msg) {
    auto run = [](void* data) {
        kv::rframe(Rf_install("stop"), *static_cast<const std::function<SEXP()>*>(data));
    };
    const bool completed = R_ToplevelExec(run, const_cast<std::function<SEXP()>*>(&body));
    msg = completed ? "" : Rcpp::as<std::string>(rtest::eval("geterrmessage()"));
    return completed;
}

struct flag_on_exit {
    bool& flag;
    ~flag_on_exit() { flag = true; }
};

}  // namespace

TEST(Frame, ExceptionsBecomeRErrorsWithTheirMessages) {
    std::string msg;
    EXPECT_TRUE(runframe([] { return R_NilValue; }, msg));
    const struct {
        std::function<SEXP()> body;
        std::string message;
    } cases[] = {
        {[]() -> SEXP { throw std::invalid_argument("bad sweeps"); }, "bad sweeps"},
        {[]() -> SEXP { throw Rcpp::not_compatible("Not a matrix."); }, "Not a matrix."},
        {[]() -> SEXP { throw 42; }, "c++ exception (unknown reason)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(runframe(c.body, msg));
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
}

TEST(Frame, AnInnerFrameLeavesTheErrorToTheOutermostAfterUnwinding) {
    bool released = false, after_inner = false;
    std::string msg;
    const bool completed = runframe(
        [&]() -> SEXP {
            flag_on_exit guard{released};
            kv::rframe(Rf_install("stop"), []() -> SEXP { throw std::runtime_error("inner"); });
            after_inner = true;
            return R_NilValue;
        },
        msg);
    EXPECT_FALSE(completed);
    EXPECT_NE(msg.find("inner"), std::string::npos) << msg;
    EXPECT_TRUE(released);
    EXPECT_FALSE(after_inner);

    // the frame count is back at zero: a lone frame raises by itself again
    EXPECT_FALSE(runframe([]() -> SEXP { throw std::runtime_error("again"); }, msg));
    EXPECT_NE(msg.find("again"), std::string::npos) << msg;
}

TEST(Frame, CatchReturnsWhatRGetsAfterTheBodyIsGone) {
    bool released = false;
    kv::rexit kind = kv::rexit::value;
    Rcpp::Shield<SEXP> x(kv::rcatch(
        [&]() -> SEXP {
            flag_on_exit guard{released};
            throw std::invalid_argument("bad prior");
        },
        kind));
    // the condition is ready to raise and nothing of the body is left
    EXPECT_TRUE(released);
    EXPECT_EQ(kind, kv::rexit::condition);
    EXPECT_TRUE(Rf_inherits(x, "error"));
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install("conditionMessage"), x));
    EXPECT_EQ(Rcpp::as<std::string>(Rf_eval(call, R_GlobalEnv)), "bad prior");

    // a result passes through both halves unchanged
    Rcpp::NumericVector v = Rcpp::NumericVector::create(1.5);
    SEXP y = kv::rcatch([&]() -> SEXP { return v; }, kind);
    EXPECT_EQ(kind, kv::rexit::value);
    EXPECT_EQ(y, static_cast<SEXP>(v));
    EXPECT_EQ(kv::rraise(Rf_install("stop"), y, kind), y);
}

#include "entry/frame.h"

namespace {

// Frames open on the R thread.
int open_frames = 0;

struct framecount {
    framecount() { ++open_frames; }
    ~framecount() { --open_frames; }
};

enum class outcome { interrupt, longjump, condition };

// Classifies the exception in flight; for a condition returns it unprotected,
// for a long jump its token.
SEXP inflight(outcome& kind) {
    try {
        throw;
    } catch (Rcpp::internal::InterruptedException&) {
        kind = outcome::interrupt;
        return R_NilValue;
    } catch (Rcpp::LongjumpException& e) {
        kind = outcome::longjump;
        return e.token;
    } catch (Rcpp::exception& e) {
        kind = outcome::condition;
        return rcpp_exception_to_r_condition(e);
    } catch (std::exception& e) {
        kind = outcome::condition;
        return exception_to_r_condition(e);
    } catch (...) {
        kind = outcome::condition;
        return string_to_try_error("c++ exception (unknown reason)");
    }
}

}  // namespace

SEXP rframe(SEXP stopsym, const std::function<SEXP()>& body) {
    const bool nested = open_frames > 0;
    outcome kind = outcome::condition;
    SEXP token = R_NilValue;
    try {
        framecount count;
        return body();
    } catch (...) {
        if (nested) throw;
        token = PROTECT(inflight(kind));
    }
    if (kind == outcome::interrupt) {
        UNPROTECT(1);
        Rf_onintr();
        return R_NilValue;
    }
    if (kind == outcome::longjump) {
        UNPROTECT(1);
        Rcpp::internal::resumeJump(token);
    }
    SEXP call = PROTECT(Rf_lang2(stopsym, token));
    Rf_eval(call, R_BaseEnv);
    UNPROTECT(2);
    return R_NilValue;
}

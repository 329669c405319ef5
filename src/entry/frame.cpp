/*
 * Turns C++ exceptions into R errors without letting R's long jump skip a destructor. rcatch runs
 * the body, inflight sorts what escapes by type, and rraise acts on the outcome once the body's
 * objects are gone. The counter open_frames tells rcatch whether an outer frame will do the
 * translating.
 */
#include "entry/frame.h"

namespace kv {

namespace {

// Frames open on the R thread.
int open_frames = 0;

struct framecount {
    framecount() { ++open_frames; }
    ~framecount() { --open_frames; }
};

// Classifies the exception in flight; returns what rraise hands to R.
SEXP inflight(rexit& kind) {
    // Rcpp::exception derives from std::exception, so its handler has to stand before the general
    // one or it would never be reached.
    try {
        throw;
    } catch (Rcpp::internal::InterruptedException&) {
        kind = rexit::interrupt;
        return R_NilValue;
    } catch (Rcpp::LongjumpException& e) {
        kind = rexit::longjump;
        return e.token;
    } catch (Rcpp::exception& e) {
        kind = rexit::condition;
        return rcpp_exception_to_r_condition(e);
    } catch (std::exception& e) {
        kind = rexit::condition;
        return exception_to_r_condition(e);
    } catch (...) {
        kind = rexit::condition;
        return string_to_try_error("c++ exception (unknown reason)");
    }
}

}  // namespace

SEXP rcatch(const std::function<SEXP()>& body, rexit& kind) {
    // Read before framecount adds this frame; afterwards the count would be at least 1 and even
    // the outermost frame would look nested.
    const bool nested = open_frames > 0;
    kind = rexit::value;
    try {
        framecount count;
        return body();
    } catch (...) {
        if (nested) throw;
        return inflight(kind);
    }
}

SEXP rraise(SEXP stopsym, SEXP x, rexit kind) {
    switch (kind) {
        case rexit::value:
            return x;
        case rexit::interrupt:
            Rf_onintr();
            return R_NilValue;
        case rexit::longjump:
            Rcpp::internal::resumeJump(x);
            return R_NilValue;
        case rexit::condition:
            break;
    }
    // x arrives unprotected and Rf_lang2 allocates, so a garbage collection there could free it.
    PROTECT(x);
    SEXP call = PROTECT(Rf_lang2(stopsym, x));
    Rf_eval(call, R_BaseEnv);
    UNPROTECT(2);
    return R_NilValue;
}

SEXP rframe(SEXP stopsym, const std::function<SEXP()>& body) {
    rexit kind;
    SEXP x = rcatch(body, kind);
    return rraise(stopsym, x, kind);
}

}  // namespace kv

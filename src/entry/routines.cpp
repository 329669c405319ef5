#include "entry/routines.h"
#include "distributions/rngscope.h"
#include "entry/est0.h"
#include "entry/frame.h"
#include "entry/probest0.h"

namespace {

// Runs the driver call inside the exception frame with one random-number
// scope around it, and returns the result or what R gets instead (rcatch).
// The result is held (Rcpp_precious_preserve) while the scope closes, since
// storing the generator's state allocates.
SEXP inscope(const std::function<SEXP()>& call, kv::rexit& kind) {
    return kv::rcatch(
        [&]() -> SEXP {
            Rcpp::RObject result;
            {
                kv::rngscope scope;
                result = call();
            }
            return result;
        },
        kind);
}

SEXP est0call(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5, SEXP a6, SEXP a7, SEXP a8, SEXP a9,
              SEXP a10, SEXP a11, SEXP a12, SEXP a13, SEXP a14, SEXP a15, SEXP a16, SEXP a17,
              kv::rexit& kind) {
    return inscope(
        [&]() -> SEXP {
            const double d15 = Rcpp::as<double>(a15);
            const double d14 = Rcpp::as<double>(a14);
            const double d13 = Rcpp::as<double>(a13);
            return kelvorantisest0(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, d13, d14,
                                   d15, a16, a17);
        },
        kind);
}

SEXP probest0call(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5, SEXP a6, SEXP a7, SEXP a8,
                  SEXP a9, SEXP a10, SEXP a11, SEXP a12, kv::rexit& kind) {
    return inscope(
        [&]() -> SEXP {
            return kelvorantisprobest0(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);
        },
        kind);
}

}  // namespace

// The routines' own frames hold no C++ object: the work and every object it
// needs end inside est0call/probest0call, and only then is the R error (a
// long jump) raised.
extern "C" SEXP _kelvorantis_kelvorantisest0(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5,
                                             SEXP a6, SEXP a7, SEXP a8, SEXP a9, SEXP a10,
                                             SEXP a11, SEXP a12, SEXP a13, SEXP a14, SEXP a15,
                                             SEXP a16, SEXP a17) {
    static SEXP stopsym = Rf_install("stop");
    kv::rexit kind;
    SEXP x = est0call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17,
                      kind);
    return kv::rraise(stopsym, x, kind);
}

extern "C" SEXP _kelvorantis_kelvorantisprobest0(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5,
                                                 SEXP a6, SEXP a7, SEXP a8, SEXP a9, SEXP a10,
                                                 SEXP a11, SEXP a12) {
    static SEXP stopsym = Rf_install("stop");
    kv::rexit kind;
    SEXP x = probest0call(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, kind);
    return kv::rraise(stopsym, x, kind);
}

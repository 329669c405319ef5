// The exception frame of the registered routines and the estimation drivers.
#pragma once

#include <RcppArmadillo.h>
#include <functional>

namespace kv {

// How a frame's body ended: with its result, or with what the frame hands to
// R instead.
enum class rexit { value, interrupt, longjump, condition };

// Runs body and returns its result (kind = rexit::value), unprotected. When
// an exception leaves body, returns what R is to get instead: for a user
// interrupt R's NULL, for an R long jump caught on the way its token, for an
// Rcpp exception a condition with its message and stack trace, for any other
// standard exception a condition with its message and the R call, for
// anything else an error with a generic message. body's locals and every C++
// object of this frame are gone when it returns, so the caller can raise the
// error from a frame that holds none.
//
// Inside another such frame the exception is passed on unchanged instead, so
// that R is reached once, by the outermost frame, after everything in between
// (a random-number scope in particular) has been closed.
SEXP rcatch(const std::function<SEXP()>& body, rexit& kind);

// Hands the outcome of rcatch to R: returns x for rexit::value; otherwise
// hands an interrupt back to R (Rf_onintr; should that return, the result is
// R's NULL), resumes a long jump, or raises the condition by evaluating
// stopsym(x) in R's base environment. Holds no C++ object, so that the long
// jumps out of it skip no destructor. x need not be protected.
SEXP rraise(SEXP stopsym, SEXP x, rexit kind);

// rcatch, then rraise, for frames that are themselves run inside an outer
// frame (the drivers inside their routines).
SEXP rframe(SEXP stopsym, const std::function<SEXP()>& body);

}  // namespace kv

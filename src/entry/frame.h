// The exception frame of the registered routines and the estimation drivers.
#pragma once

#include <RcppArmadillo.h>
#include <functional>

// Runs body and returns its result. In the outermost frame an exception that
// leaves body becomes an R error: a user interrupt is handed back to R
// (Rf_onintr; should that return, the result is R's NULL), an R long jump
// caught on the way is resumed, an Rcpp exception becomes a condition with its
// message and stack trace, any other standard exception a condition with its
// message and the R call, anything else an error with a generic message; the
// condition is raised by evaluating stopsym(condition) in R's base
// environment. body's locals are released before R is reached.
//
// A frame opened inside another frame passes the exception on unchanged, so
// that the R error is raised once, by the outermost frame, after everything
// in between (a random-number scope in particular) has been closed: a long
// jump from an inner frame would skip those destructors.
SEXP rframe(SEXP stopsym, const std::function<SEXP()>& body);

// The random-number scope around every draw from R's generator.
//
// Every routine that calls R's generator itself (unif_rand, norm_rand,
// Rf_rgamma, Rf_rbeta, ...) holds one `rngscope` for the whole of its own
// draws; a routine that draws only through other draw routines holds none.
// Scopes nest through Rcpp's shared counter: only the outermost one loads
// the generator's state from .Random.seed on entry and stores it back on
// exit, inner ones only count. A draw routine called with no scope open
// therefore loads and stores the state by itself, and the same R seed with
// the same sequence of calls gives the same draws.
//
// The guard leaves the scope in its destructor, so an exception that passes
// through a draw routine leaves the nesting count as it found it. Entering
// and leaving cost one indirect call each: Rcpp's "enterRNGScope" and
// "exitRNGScope" are looked up once per process. R thread only.
#pragma once

#include <RcppArmadillo.h>

class rngscope {
public:
    rngscope();
    ~rngscope();
    rngscope(const rngscope&) = delete;
    rngscope& operator=(const rngscope&) = delete;
};

// Fills `out` in element (column-major) order with draw() inside one scope:
// element (i, j) of an r x c result is draw number j*r + i.
template <class T, class Draw>
T rngfill(T out, Draw draw) {
    rngscope scope;
    for (double& v : out) v = draw();
    return out;
}

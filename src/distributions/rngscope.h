// The random-number scope around every draw from R's generator.
//
// Every routine that calls R's generator itself (unif_rand, norm_rand,
// Rf_rgamma, Rf_rbeta, ...) holds one `rngscope` for the whole of its own
// draws; a routine that draws only through other draw routines holds none.
//
// Scopes nest: only the outermost open `rngscope` loads the generator's
// state from .Random.seed (through Rcpp's "enterRNGScope") and stores it
// back on exit (through "exitRNGScope"); inner ones only count. A draw
// routine called with no scope open therefore loads and stores the state by
// itself, and the same R seed with the same sequence of calls gives the same
// draws. The count is kept here because Rcpp's routines do not count: each
// of their calls reads or writes .Random.seed (a variable lookup and a new R
// vector), which a nested draw must not pay. A registered routine opens one
// `rngscope` around its whole call, so that every draw inside costs two
// counter updates.
//
// The guard leaves the scope in its destructor, so an exception that passes
// through a draw routine leaves the nesting as it found it; an R error that
// long-jumps past it would not, so code inside a scope reaches R through
// Rcpp's throwing wrappers (Rcpp::checkUserInterrupt, Rcpp_eval). Raw draws
// made inside an open scope are stored when the outermost scope closes.
// R thread only.
#pragma once

#include <RcppArmadillo.h>

namespace kv {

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

}  // namespace kv

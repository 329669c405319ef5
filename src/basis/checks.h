// The checks of an additive model's data made before its basis is built, one
// set for the registered routines and the exported samplers that build their
// own basis (which they then build with namedbasis, basis/ouprior.h).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

namespace kv {

// The data of an additive model as a caller hands them to the basis: y, V0,
// W and nknots are its arguments 1 to 4, knottype (nullptr when the caller
// takes none: the data-driven grid for every column) argument 5 and pmean
// argument pmeanpos; who is the exported sampler that names itself in the
// messages ("who(): W (argument 3) ..."), nullptr for a registered routine.
struct additiveinput {
    const char* who;
    const arma::vec& y;
    const arma::mat& V0;
    const arma::mat& W;
    const arma::Col<int>& nknots;
    const arma::Col<int>* knottype;
    const arma::vec& pmean;
    int pmeanpos;
};

// Refuses, naming the caller's argument: knot counts above 1e6 (the grid's
// memory and time grow with the count); y without observations, not finite,
// or of mean square y'y / n above 1e150 (the error variance's draws are of
// that order, and the summaries square them); V0 and W without one row per
// observation or not finite, V0 without columns, a column of V0 or W of
// mean square outside [1e-150, 1e150] (checkcolumnscales); fewer knot counts (or knot
// types) than columns of W; pmean not finite or too short for the blocks
// (one mean per column of V0, one per linear and two per spline column of
// W); a spline column of W that is constant, a linear one that is all zero;
// V0 not of full column rank, as the linear block's prior precision V0'V0 / n
// must be factored (the rank counts singular values of the columns scaled to
// unit length above sqrt(p eps) of the largest).
void checkadditiveinput(const additiveinput& a);

}  // namespace kv

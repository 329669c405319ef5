// The scale of the coefficients' prior means against the data, checked on
// the blocks of an additive basis record before anything is drawn.
#pragma once

#include <RcppArmadillo.h>

#include <string>

namespace kv {

// The fitted values at each block's prior mean, Bf(j) beta0f(j), of mean
// square at most 1e150, the bound of y'y / n: the coefficients' draws lie
// between the prior mean and the fit to the data, and the residuals, the
// variance's draws and their squares grow with them. The blocks are those
// of makebasisdatOU_(V0, W, ...): block 0 takes the first ncol(V0) elements
// of pmean (named by what), a block of one column (a covariate entering
// linearly) one more, a spline block two.
void checkpriormeans(const std::string& what, const arma::field<arma::mat>& Bf,
                     const arma::field<arma::vec>& beta0f);

}  // namespace kv

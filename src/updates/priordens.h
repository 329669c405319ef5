// Log density of the coefficients under the additive models' block prior.
#pragma once

#include <RcppArmadillo.h>

namespace kv {

// Sum over blocks j of the normal log density of beta's block j (bsizes(j)
// entries, in order) with mean b0's block j and precision lambda_j R_j'R_j,
// R_j = L0pf_(j) the upper Cholesky factor of the block's unscaled precision.
// The factor of block j's scaled precision is sqrt(lambda_j) R_j, so nothing
// is factorised again: the block precisions of covariates on a large range
// are positive definite but so badly conditioned that a fresh factorisation
// of their k x k sum can fail.
double pdfblockprior(const arma::vec& beta, const arma::vec& b0,
                     const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                     const arma::vec& lambda);

}  // namespace kv

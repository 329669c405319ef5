/*
 * Checks the arguments of a regression run and derives what its sampler starts from: the prior
 * precision and the least-squares fit. checkregression has to pass first, because startvariance
 * divides by n - k.
 */
#include "updates/regstart.h"

#include "toolkit/argchecks.h"
#include "toolkit/sweeps.h"

namespace kv {

void checkregression(const char* who, int n, int k, int nburn, int nkeep) {
    checknsesweeps(who, nburn, nkeep);
    checkobservations(who, n, k);
}

void checkregdata(const char* who, const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, int b0pos) {
    checkfinite(argname(who, "y", 1), y);
    checkfinite(argname(who, "X", 2), X);
    checkhasrows(argname(who, "X", 2), X.n_rows);
    checksquares(argname(who, "y", 1), y);
    checkfinite(argname(who, "b0", b0pos), b0);
    checkfinite(argname(who, "B0", b0pos + 1), B0);
}

void priorprecision(const arma::vec& b0, const arma::mat& B0, arma::mat& B0inv,
                    arma::vec& B0invb0) {
    B0inv = arma::inv(B0);
    B0invb0 = B0inv * b0;
}

arma::vec lsstart(const arma::vec& y, const arma::mat& X, double& s2) {
    arma::vec bhat = arma::solve(X, y);
    const arma::vec e = y - X * bhat;
    s2 = startvariance(e, X.n_cols);
    return bhat;
}

double startvariance(const arma::vec& e, arma::uword k) {
    // The subtraction is unsigned, so n > k must hold beforehand: 10 residuals and k = 3 divide by
    // 7, but n < k wraps to a huge divisor.
    return arma::dot(e, e) / static_cast<double>(e.n_elem - k);
}

}  // namespace kv

/*
 * Builds a unit lower-triangular L and pivots d column by column, raising pivots that are too
 * small, then folds the square roots of d into L and returns the transpose.
 */
#include "toolkit/modchol.h"

#include <algorithm>
#include <cmath>

arma::mat modchol_(const arma::mat& A) {
    const double eps = 2.220446049250313e-16;
    const arma::vec a = A.diag();
    const double gamma = arma::max(arma::abs(a));
    const double xi = arma::max(arma::max(arma::abs(A - arma::diagmat(a))));
    const arma::uword n = A.n_rows;
    const double delta = eps * std::max(gamma + xi, 1.0);
    const double beta2 = std::max({gamma, xi / static_cast<double>(n), eps});
    const double beta = std::sqrt(beta2);

    arma::mat L(n, n, arma::fill::eye);
    arma::vec d(n, arma::fill::zeros);
    // left-looking: column j from the columns already factored
    for (arma::uword j = 0; j < n; ++j) {
        double cjj = A(j, j);
        arma::vec dl;  // d_s L_js, s < j
        if (j > 0) {
            dl = d.head(j) % L.row(j).head(j).t();
            cjj -= arma::dot(L.row(j).head(j), dl);
        }
        if (j + 1 < n) {
            arma::vec c = A.col(j).tail(n - j - 1);
            if (j > 0) c -= L.submat(j + 1, 0, n - 1, j - 1) * dl;
            const double theta = arma::max(arma::abs(c));
            // A pivot of at least this size keeps each |L_ij| sqrt(d_j) at or below beta.
            const double bound = (theta / beta) * (theta / beta);
            // For [1 2; 2 1], beta is 1 and theta 2, so the first pivot rises from 1 to 4 and L_10
            // is 0.5.
            d(j) = std::max({std::abs(cjj), bound, delta});
            L.col(j).tail(n - j - 1) = c / d(j);
        } else {
            // The last column has nothing below its diagonal to bound.
            d(j) = std::max(std::abs(cjj), delta);
        }
    }
    L.each_row() %= arma::sqrt(d).t();
    return L.t();
}

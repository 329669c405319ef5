/*
 * Builds a design by appending to X, in the order of Z's columns, either the column itself or a
 * whole spline basis. Both public functions run the same loop and differ only in the callable that
 * places knots.
 */
#include "basis/design.h"

#include "basis/blocks.h"
#include "basis/spline.h"
#include "toolkit/toolkit.h"

namespace {

// The design with the knots of a spline column of knot type other than 1
// placed by knots(z, S).
template <typename Knots>
arma::mat design(const arma::mat& X, const arma::mat& Z, const arma::Col<int>& nknots,
                 const arma::Col<int>& knottype, Knots knots) {
    arma::mat D = X;
    for (arma::uword j = 0; j < Z.n_cols; ++j) {
        const arma::vec z = Z.col(j);
        const int S = nknots(j);
        if (S <= 4) {
            D = arma::join_rows(D, z);
            continue;
        }
        const int type = knottype(j);
        const arma::vec t = type == 1 ? kv::splineknots(z, S, type) : knots(z, S);
        // join_rows needs equal row counts, so X must have as many rows as Z.
        D = arma::join_rows(D, kv::splinebasis(z, t, 1, 0, 1).B);
    }
    return D;
}

}  // namespace

arma::mat makebasisdatorig_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                            arma::Col<int> knottype) {
    return design(X, Z, nknots, knottype, [](const arma::vec& z, int S) {
        const double a = arma::min(z);
        return seqav_(a, arma::max(z), S);
    });
}

arma::mat makebasisdat_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                        arma::Col<int> knottype) {
    // The type is passed as 0 because splineknots uses the data-driven grid for any value but 1.
    return design(X, Z, nknots, knottype,
                  [](const arma::vec& z, int S) { return kv::splineknots(z, S, 0); });
}

// Checks of the basis records shared by the basis tests.
#pragma once

#include <gtest/gtest.h>

#include <RcppArmadillo.h>
#include <string>

#include "close.h"
#include "rsession.h"
#include "toolkit/vekreg.h"

namespace basistest {

// Checks that the stacked members are the per-block ones and that every
// block's covariance, precision and Cholesky factor agree.
inline void expect_consistent_blocks(const vekreg& r) {
    const arma::uword J = r.Bf.n_elem;
    ASSERT_EQ(r.bsizes.n_elem, J);
    const arma::uword k = arma::accu(r.bsizes);
    ASSERT_EQ(r.B.n_cols, k);
    ASSERT_EQ(r.A0_.n_rows, k);
    ASSERT_EQ(r.A0inv_.n_cols, k);
    ASSERT_EQ(r.beta0r_.n_elem, k);
    arma::uword at = 0;
    for (arma::uword j = 0; j < J; ++j) {
        SCOPED_TRACE("block " + std::to_string(j));
        const arma::uword q = r.bsizes(j), end = at + q - 1;
        EXPECT_EQ(r.Bf(j).n_cols, q);
        EXPECT_SAME(r.B.cols(at, end), r.Bf(j));
        EXPECT_SAME(r.A0_.submat(at, at, end, end), r.A0f(j));
        EXPECT_SAME(r.A0inv_.submat(at, at, end, end), r.A0invf(j));
        EXPECT_SAME(r.beta0r_.rows(at, end), r.beta0f(j));
        EXPECT_CLOSE(r.A0f(j) * r.A0invf(j), arma::eye(q, q), 1e-9);
        EXPECT_CLOSE(r.L0pf_(j).t() * r.L0pf_(j), r.A0invf(j), 1e-9);
        EXPECT_TRUE(r.L0pf_(j).is_trimatu());
        EXPECT_TRUE(r.A0invf(j).is_symmetric());
        EXPECT_TRUE(r.A0f(j).is_symmetric());
        at += q;
    }
    // nothing outside the diagonal blocks
    arma::mat off = r.A0_, offinv = r.A0inv_;
    at = 0;
    for (arma::uword j = 0; j < J; ++j) {
        const arma::uword end = at + r.bsizes(j) - 1;
        off.submat(at, at, end, end).zeros();
        offinv.submat(at, at, end, end).zeros();
        at = end + 1;
    }
    EXPECT_SAME(off, arma::zeros(arma::size(off)));
    EXPECT_SAME(offinv, arma::zeros(arma::size(offinv)));
}

// The O-U prior of a spline block with design G, O-U matrix D and divisor n,
// checked against R: the innovations D theta have mean mu and covariance
// blockdiag(S2, I) (fromlast: blockdiag(I, S2) and mu at the end), S2 the
// corner block of solve(crossprod(G) / n).
inline void expect_ou_prior(const arma::mat& G, const arma::mat& D, double n, double m0,
                            double m1, const arma::vec& mean, const arma::mat& cov,
                            const arma::mat& prec, bool fromlast = false) {
    const arma::uword q = G.n_cols;
    arma::vec mu(q, arma::fill::zeros);
    arma::mat want(q, q, arma::fill::eye);
    const arma::uword at = fromlast ? q - 2 : 0;
    mu(at) = m0;
    mu(at + 1) = m1;
    rtest::assign("G_", Rcpp::wrap(G));
    rtest::assign("n_", Rcpp::wrap(n));
    const arma::mat W = rtest::mat("solve(crossprod(G_) / n_)");
    want.submat(at, at, at + 1, at + 1) = W.submat(at, at, at + 1, at + 1);
    EXPECT_CLOSE(D * mean, mu, 1e-9);
    EXPECT_CLOSE(D * cov * D.t(), want, 1e-9);
    EXPECT_CLOSE(D.t() * arma::inv(want) * D, prec, 1e-9);
    EXPECT_CLOSE(cov * prec, arma::eye(q, q), 1e-9);
}

}  // namespace basistest

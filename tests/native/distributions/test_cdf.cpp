/*
 * Compares the normal and t distribution functions and their inverses with R, first over two
 * shared grids of points, then at values known in closed form, then for matrices and empty input.
 * The grids or matrices are handed to R before the expressions that use them run, so both sides
 * start from the same doubles.
 */
#include <gtest/gtest.h>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::inf;
using dtest::nan_;

namespace {

// Points in both tails, at the centre, at the ends and outside [0, 1].
const arma::vec xs{-40.0, -8.3, -5.0, -1.0, -1e-300, 0.0, 0.3, 1.96, 6.0, 38.0, -inf, inf, nan_};
const arma::vec ps{0.0, 1e-300, 1e-10, 0.025, 0.3, 0.5, 0.975, 1.0 - 1e-12, 1.0, 1.5, -0.1, nan_};

}  // namespace

TEST(Cdf, EqualsRBitForBit) {
    rtest::assign("x", Rcpp::wrap(xs));
    rtest::assign("p", Rcpp::wrap(ps));
    // qnorm warns where it returns NaN for a number outside [0, 1], which the grid provokes with
    // 1.5 and -0.1.
    const arma::vec pn = rtest::vec("pnorm(x)"), qn = rtest::vec("suppressWarnings(qnorm(p))");
    EXPECT_IDENTICAL(cdfnv_(xs), pn);
    EXPECT_IDENTICAL(cdfninv_(ps), qn);
    for (arma::uword i = 0; i < xs.n_elem; ++i)
        EXPECT_IDENTICAL(arma::vec{cdfn_(xs(i))}, arma::vec{pn(i)});
    for (arma::uword i = 0; i < ps.n_elem; ++i)
        EXPECT_IDENTICAL(arma::vec{cdfninv_(ps(i))}, arma::vec{qn(i)});
    for (const double nu : {0.5, 1.0, 3.0, 30.0, 1e6}) {
        rtest::assign("nu", Rcpp::wrap(nu));
        const arma::vec pt = rtest::vec("pt(x, nu)"),
                        qt = rtest::vec("suppressWarnings(qt(p, nu))");
        EXPECT_IDENTICAL(cdftv_(xs, nu), pt) << nu;
        EXPECT_IDENTICAL(cdftinv_(ps, nu), qt) << nu;
        // Index 3 of xs is -1.0 and index 4 of ps is 0.3, ordinary interior points for the scalar
        // forms.
        EXPECT_SAME(arma::vec{cdft_(xs(3), nu)}, arma::vec{pt(3)});
        EXPECT_SAME(arma::vec{cdftinv_(ps(4), nu)}, arma::vec{qt(4)});
    }
}

TEST(Cdf, EdgeValues) {
    EXPECT_EQ(cdfn_(0.0), 0.5);
    EXPECT_EQ(cdfn_(-inf), 0.0);
    EXPECT_EQ(cdfn_(inf), 1.0);
    EXPECT_TRUE(std::isnan(cdfn_(nan_)));
    EXPECT_EQ(cdfninv_(0.5), 0.0);
    EXPECT_EQ(cdfninv_(0.0), -inf);
    EXPECT_EQ(cdfninv_(1.0), inf);
    EXPECT_TRUE(std::isnan(cdfninv_(1.5)));
    for (const double nu : {0.2, 1.0, 7.0}) EXPECT_EQ(cdft_(0.0, nu), 0.5);
    EXPECT_NEAR(cdftinv_(0.975, 1000000.0), 1.959966, 1e-5);
    // With nu = 1 this is the Cauchy quantile tan(pi * 0.475) = 12.7062.
    EXPECT_NEAR(cdftinv_(0.975, 1.0), 12.7062, 1e-4);
    EXPECT_TRUE(std::isnan(cdft_(1.0, 0.0)));
    EXPECT_TRUE(std::isnan(cdftinv_(0.3, -1.0)));
    const arma::vec x = arma::linspace(-5.0, 5.0, 41);
    // The tolerance allows for the flat upper tail: near x = 5 the density is about 1.5e-6, so a
    // rounding of 1.1e-16 in the probability moves x by about 7e-11.
    EXPECT_CLOSE(cdfninv_(cdfnv_(x)), x, within::ofwant(1e-9));
}

TEST(Cdf, MatricesKeepTheirShape) {
    const arma::mat X{{-1.0, 0.5}, {2.0, -inf}, {0.0, 3.0}};
    const arma::mat P{{0.1, 0.5}, {0.9, 0.0}, {1.0, 0.25}};
    rtest::assign("X", Rcpp::wrap(X));
    rtest::assign("P", Rcpp::wrap(P));
    EXPECT_SAME(cdfn_(X), rtest::mat("pnorm(X)"));
    EXPECT_SAME(cdfninv_(P), rtest::mat("qnorm(P)"));
    EXPECT_SAME(cdft_(X, 4.0), rtest::mat("pt(X, 4)"));
    EXPECT_SAME(cdftinv_(P, 4.0), rtest::mat("qt(P, 4)"));
    EXPECT_EQ(cdfnv_(arma::vec()).n_elem, 0u);
    EXPECT_EQ(cdftinv_(arma::vec(), 3.0).n_elem, 0u);
    EXPECT_EQ(arma::size(cdfn_(arma::mat(0, 4))), arma::size(0, 4));
    EXPECT_EQ(arma::size(cdftinv_(arma::mat(0, 4), 2.0)), arma::size(0, 4));
}

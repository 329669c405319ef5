#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "checks.h"
#include "close.h"
#include "distributions/distributions.h"
#include "dpreference.h"
#include "expect_error.h"
#include "rsession.h"
#include "updates/likdp.h"

using dtest::seed_as_after;

namespace {

const arma::vec y6 = {-2.2, 1.3, 0.4, 2.9, -0.6, 1.1};
const arma::vec m6 = {-0.5, 0.2, 0.1, 0.6, 0.0, 0.3};

class LikDp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dptest::define_reference(); }
};

}  // namespace

TEST_F(LikDp, OrderingsAndClusterDrawsReplayInR) {
    rtest::assign("y", Rcpp::wrap(y6));
    rtest::assign("m", Rcpp::wrap(m6));
    rtest::eval("set.seed(21)");
    const arma::rowvec a = likdp3_(y6, m6, 0.9, 1.4, 3.0, 4);
    const arma::rowvec b = likdp3muis2i_(y6, m6, 0.7, 2.0, 5.0, 3.0, 4);
    rtest::eval(
        "set.seed(21); a <- ref_lik_sc(y, m, 0.9, 1.4, 3, 4); b <- ref_lik_ls(y, m, 0.7, 2, 5, 3, "
        "4)");
    EXPECT_CLOSE(a.t(), rtest::vec("a"), within::ofwant(1e-12));
    EXPECT_CLOSE(b.t(), rtest::vec("b"), within::ofwant(1e-12));
    // orderings drawn afresh: the entries differ and a second call from the
    // same seed repeats the row
    EXPECT_GT(arma::max(a) - arma::min(a), 1e-6);
    rtest::eval("set.seed(21)");
    EXPECT_SAME(likdp3_(y6, m6, 0.9, 1.4, 3.0, 4), a);
}

// For small n the log of the mean of the exponentiated entries is the exact
// likelihood, the sum over all set partitions, within Monte Carlo error.
TEST_F(LikDp, AverageMatchesEnumeration) {
    const struct {
        bool scale;
        int n;
        double alpha;
    } cases[] = {{true, 4, 1.0}, {true, 5, 0.4}, {false, 4, 2.0}, {false, 5, 0.8}};
    const int R = 20000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale ? "scale" : "location and scale") +
                     ", n = " + std::to_string(c.n));
        const arma::vec y = y6.head(c.n), m = m6.head(c.n);
        rtest::eval("set.seed(" + std::to_string(c.n) + ")");
        const arma::rowvec L = c.scale ? likdp3_(y, m, 0.8, c.alpha, 4.0, R)
                                       : likdp3muis2i_(y, m, c.alpha, 1.5, 6.0, 2.5, R);
        arma::rowvec w;
        const double est = pdfavg_(L, w);
        const double se = arma::stddev(w) / std::sqrt(double(R)) / arma::mean(w);
        rtest::assign("e", Rcpp::wrap(arma::vec(y - m)));
        rtest::assign("alpha", Rcpp::wrap(c.alpha));
        const double exact = rtest::num(
            std::string("lse(part_lpost(partitions(length(e)), e, alpha, ") +
            (c.scale ? "function(x) lmarg_sc(x, 0.8, 4)" : "function(x) lmarg_ls(x, 1.5, 6, 2.5)") +
            "))");
        EXPECT_NEAR(est, exact, 4 * se);
        EXPECT_LT(se, 0.01);
    }
}

TEST_F(LikDp, EdgeCases) {
    rtest::eval("set.seed(4)");
    // one observation: log g_0 for every ordering, one uniform per ordering
    const arma::rowvec one = likdp3muis2i_({1.7}, {0.2}, 1.0, 2.0, 5.0, 3.0, 3);
    EXPECT_TRUE(seed_as_after("set.seed(4); runif(3)"));
    const double g0 = rtest::num("ldt(1.7, 0.2, 3 * 3 / 5, 5)");
    for (double v : one) EXPECT_NEAR(v, g0, 1e-13);
    const arma::rowvec one_sc = likdp3_({1.7}, {0.2}, 0.6, 1.0, 3.0, 2);
    for (double v : one_sc) EXPECT_NEAR(v, rtest::num("ldt(1.7, 0.2, 0.6, 3)"), 1e-13);
    // no orderings: an empty row and no draw, whatever the data
    rtest::eval("set.seed(4)");
    EXPECT_EQ(likdp3_(arma::vec(), arma::vec(2), 1, 1, 1, 0).n_elem, 0u);
    EXPECT_EQ(likdp3muis2i_(y6, m6, 1, 1, 1, 1, 0).n_elem, 0u);
    EXPECT_TRUE(seed_as_after("set.seed(4)"));
    // very large nu: every predictive is N(m_i, s2), whatever the clustering
    const arma::rowvec big = likdp3_(y6, m6, 1.0, 1.0, 1e6, 5);
    rtest::assign("y", Rcpp::wrap(y6));
    rtest::assign("m", Rcpp::wrap(m6));
    const double gauss = rtest::num("sum(dnorm(y, m, 1, log = TRUE))");
    for (double v : big) EXPECT_NEAR(v, gauss, 1e-4);
}

// Degrees of freedom up to 1e300 (a variance prior far tighter than its
// mean: nu0 = 2 (mean^2/sd^2 + 2)): every predictive density is the normal
// one, whatever the clustering, in the scale mixture at s2 = 0.8 and in the
// location-and-scale mixture with d0 = 0.7 nu0 and cluster means held at 0
// (tau = 1e-12), so each entry is the Gaussian log-likelihood.
TEST_F(LikDp, HugeDegreesOfFreedomGiveTheNormalLikelihood) {
    rtest::assign("y", Rcpp::wrap(y6));
    rtest::assign("m", Rcpp::wrap(m6));
    const double sc = rtest::num("sum(dnorm(y, m, sqrt(0.8), log = TRUE))");
    const double ls = rtest::num("sum(dnorm(y, m, sqrt(0.7), log = TRUE))");
    rtest::eval("set.seed(9)");
    for (double nu : {1e12, 1e20, 1e100, 1e300}) {
        SCOPED_TRACE(nu);
        for (double v : likdp3_(y6, m6, 0.8, 1.0, nu, 5)) EXPECT_NEAR(v, sc, 1e-9);
        for (double v : likdp3muis2i_(y6, m6, 1.0, 1e-12, nu, 0.7 * nu, 5))
            EXPECT_NEAR(v, ls, 1e-9);
    }
}

TEST_F(LikDp, Errors) {
    const arma::vec y3(3), y2(2);
    const std::string join = "join_rows() / join_horiz(): number of rows must be the same";
    EXPECT_ERROR(likdp3_(y3, y2, 1, 1, 4, 1), std::logic_error, join);
    EXPECT_ERROR(likdp3muis2i_(y3, y2, 1, 1, 4, 1, 1), std::logic_error, join);
    const std::string index = "Mat::operator(): index out of bounds";
    EXPECT_ERROR(likdp3_(arma::vec(), arma::vec(), 1, 1, 4, 2), std::logic_error, index);
    EXPECT_ERROR(likdp3muis2i_(arma::vec(), arma::vec(), 1, 1, 4, 1, 1), std::logic_error, index);
}

// Cluster variances near 1e-10 (the base measure's inverse gamma with mean
// 1e-10 and sd 1e-12) against errors of order 1: every predictive density
// underflows, yet each entry is a finite log-likelihood and their average is
// still the exact one.
TEST_F(LikDp, UnderflowingPredictivesStayFinite) {
    const double nu0 = 2.0 * (1e4 + 2.0), d0 = 2.0 * 1e-10 * (1e4 + 1.0);
    const int n = 4, R = 4000;
    const arma::vec y = y6.head(n), m = m6.head(n);
    rtest::eval("set.seed(8)");
    const arma::rowvec L = likdp3muis2i_(y, m, 1.0, 1.5, nu0, d0, R);
    EXPECT_TRUE(L.is_finite());
    arma::rowvec w;
    const double est = pdfavg_(L, w);
    const double se = arma::stddev(w) / std::sqrt(double(R)) / arma::mean(w);
    rtest::assign("e", Rcpp::wrap(arma::vec(y - m)));
    rtest::assign("nu0", Rcpp::wrap(nu0));
    rtest::assign("d0", Rcpp::wrap(d0));
    const double exact = rtest::num(
        "lse(part_lpost(partitions(length(e)), e, 1, function(x) lmarg_ls(x, 1.5, nu0, d0)))");
    EXPECT_LT(exact, -1e4);
    EXPECT_NEAR(est, exact, 4 * se + 1e-8 * std::fabs(exact));
}

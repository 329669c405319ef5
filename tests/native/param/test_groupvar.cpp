#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "rdata/nse.h"
#include "reference.h"

using rtest::put;

namespace {

class GroupVar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ptest::define_reference(); }
};

// Index vectors of the given sizes; their contents are `fill`.
arma::field<arma::Col<unsigned int>> groups(const arma::uvec& sizes, unsigned fill) {
    arma::field<arma::Col<unsigned int>> F(sizes.n_elem, 1);
    for (arma::uword g = 0; g < sizes.n_elem; ++g)
        F(g) = arma::Col<unsigned int>(sizes(g)).fill(fill + g);
    return F;
}

vekreg run(const ptest::Data& d, const arma::field<arma::Col<unsigned int>>& F, int nburn,
           int m, int seed) {
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    return seeded(seed, [&] { return gaussregh_(d.y, d.X, F, b0, B0, 2.0, 1.5, nburn, m); });
}

ptest::Data tiny() {
    return ptest::data(
        "set.seed(7); x <- runif(14, -300, 600); X <- cbind(1, x);"
        "y <- 1 + 0.01 * x + rnorm(14, sd = rep(c(0.5, 3), c(6, 8))); b0 <- c(0, 0);"
        "B0 <- diag(c(25, 0.01))");
}

// Replayed in R with two groups: beta from the standardised data at unit
// variance, then one gamma variate per group in group order, and the
// discarded draw after the run; the contents of the index vectors play no
// part.
TEST_F(GroupVar, ReplaysInR) {
    const ptest::Data d = tiny();
    const arma::uvec sizes{6, 8};
    for (const int nburn : {0, 3}) {
        const vekreg r = run(d, groups(sizes, 0), nburn, 25, 14);
        const double next = rtest::num("rnorm(1)");
        rtest::eval("set.seed(14); pr <- igpair(2, 1.5);"
                    "ref <- gaussregh_ref(y, X, c(6, 8), b0, B0, pr$nu0, pr$d0, " +
                    std::to_string(nburn) + ", 25)");
        EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-9);
        EXPECT_CLOSE(r.s2, rtest::mat("ref$s2"), 1e-9);
        for (const auto& [name, value] :
             {std::pair{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priors2", r.priors2},
              {"pdfb", r.pdfb}, {"pdfs2", r.pdfs2}, {"logmarg", r.logmarg}})
            EXPECT_NEAR(value, rtest::num(std::string("ref$") + name), 1e-8) << name;
        EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-12);
        EXPECT_EQ(next, rtest::num("ref$next_normal"));
        const vekreg o = run(d, groups(sizes, 977), nburn, 25, 14);
        EXPECT_SAME(o.beta, r.beta);
        EXPECT_SAME(o.s2, r.s2);
        EXPECT_EQ(o.logmarg, r.logmarg);
    }
}

// One group is the Gaussian model of gaussreg_ (drawn another way, so equal
// in distribution only); two groups with one coefficient against the
// quadrature over beta of the variances integrated out in closed form.
TEST_F(GroupVar, MarginalLikelihoods) {
    ptest::Data d = ptest::data(
        "set.seed(71); n <- 60; x <- runif(n, -200, 800); X <- cbind(1, x);"
        "y <- 2 + 0.004 * x + rnorm(n); b0 <- c(0, 0); B0 <- diag(c(30, 0.01))");
    const vekreg h = quietly([&] { return run(d, groups({60}, 0), 200, 6000, 5); });
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    const vekreg g =
        quietly([&] { return seeded(6, [&] { return gaussreg_(d.y, d.X, b0, B0, 2.0, 1.5, 200, 6000); }); });
    EXPECT_NEAR(h.logmarg, g.logmarg, 4 * (h.nse + g.nse) + 0.005);
    const arma::vec sd = arma::stddev(g.beta, 0, 1);
    EXPECT_TRUE(arma::all(arma::abs(arma::mean(h.beta, 1) - arma::mean(g.beta, 1)) < 0.1 * sd));

    d = ptest::data(
        "set.seed(72); x <- runif(45, 50, 400); X <- cbind(x); sz <- c(20, 25);"
        "y <- 0.01 * x + rnorm(45, sd = rep(c(0.4, 2), sz)); b0 <- 0; B0 <- matrix(0.01)");
    const vekreg r = quietly([&] { return run(d, groups({20, 25}, 0), 200, 6000, 7); });
    const double exact = rtest::num(
        "pr <- igpair(2, 1.5); g <- rep(1:2, sz);"
        "lg <- function(b) sapply(b, function(u) { e <- y - x * u; sum(sapply(1:2, function(j) {"
        "  q <- sum(e[g == j]^2); nj <- sz[j]; lgamma((pr$nu0 + nj) / 2) - lgamma(pr$nu0 / 2) +"
        "    pr$nu0 / 2 * log(pr$d0) - nj / 2 * log(pi) - (pr$nu0 + nj) / 2 * log(pr$d0 + q) }))"
        "  + dnorm(u, b0, sqrt(B0[1, 1]), log = TRUE) });"
        "bm <- optimize(lg, c(-1, 1), maximum = TRUE)$maximum; M <- lg(bm);"
        "M + log(integrate(function(b) exp(lg(b) - M), bm - 0.05, bm + 0.05,"
        "  rel.tol = 1e-10)$value)");
    EXPECT_NEAR(r.logmarg, exact, 4 * r.nse + 0.005);
}

// A block every 1000 sweeps, burn-in included, with the group variances as
// one row.
TEST_F(GroupVar, PrintsProgressEvery1000Sweeps) {
    const ptest::Data d = tiny();
    std::string out;
    const vekreg r = quietly([&] { return run(d, groups({6, 8}, 0), 979, 21, 2); }, &out);
    std::ostringstream want;
    want << "this is g1000\nthis is beta1\n" << r.beta.col(20).t() << "\nthis is s2\n"
         << r.s2.col(20).t() << "\n****************\n";
    EXPECT_EQ(out, want.str());
}

TEST_F(GroupVar, RejectsBadInput) {
    const ptest::Data d = tiny();
    EXPECT_ERROR(run(d, groups({6, 8}, 0), 0, 0, 1), std::invalid_argument,
                 "gaussregh_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
    const ptest::Data two{d.y.rows(0, 1), d.X.rows(0, 1)};
    EXPECT_ERROR(run(two, groups({1, 1}, 0), 0, 30, 1), std::invalid_argument,
                 "gaussregh_(): needs more observations (2) than regressors (2)");
    // group sizes that do not add up to n
    EXPECT_THROW(run(d, groups({6, 7}, 0), 0, 30, 1), std::logic_error);
}

}  // namespace

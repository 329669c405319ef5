#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "adddpmreference.h"
#include "checks.h"
#include "output.h"
#include "replay.h"
#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/semipar.h"

namespace {

// The data and the fixed prior N(b0, B0) on the columns of the samplers'
// own design.
struct Design {
    arma::vec y;
    arma::mat X, Z;
    arma::Col<int> nknots, knottype;
    arma::vec b0;
    arma::mat B0;
};

// `data` is R code that defines y, X and Z; B0 = v I on the design's k
// columns, b0 = 0.
Design design(const std::string& data, const arma::Col<int>& nknots,
              const arma::Col<int>& knottype, double v) {
    rtest::eval(data);
    Design d{rtest::vec("y"), rtest::mat("X"), rtest::mat("Z"), nknots, knottype};
    const arma::uword k = makebasisdatorig_(d.X, d.Z, nknots, knottype).n_cols;
    d.b0.zeros(k);
    d.B0 = v * arma::eye(k, k);
    return d;
}

// n observations: an intercept and x on [0, 1] enter linearly; smooth
// functions of z1 on [0, 500] (equally spaced knots) and z2 on
// [-2e4, 2e4] (knots at quantiles), and z3 with 3 knots, which enters
// linearly; the errors are drawn by `errors`.
Design additive(int seed, int n, const std::string& errors) {
    return design("set.seed(" + std::to_string(seed) + "); n <- " + std::to_string(n) +
                      "; x <- runif(n); z1 <- runif(n, 0, 500); z2 <- runif(n, -2e4, 2e4);"
                      "z3 <- rnorm(n); X <- cbind(1, x); Z <- cbind(z1, z2, z3);"
                      "y <- 1 + 0.5 * x + sin(2 * pi * z1 / 500) + (z2 / 2e4)^2 + 0.3 * z3 + " +
                      errors,
                  {6, 5, 3}, {0, 1, 1}, 10.0);
}

struct run {
    vekreg R;
    std::string out;
};

struct Priors {
    double s2mean = 0.5, s2sd = 1.0, alphamean = 1.0, alphasd = 1.0;
};

run ls(const Design& d, double unused, double kappa, const Priors& p, int n0, int m, int seed) {
    run r;
    const capture c(&r.out);
    r.R = seeded(seed, [&] {
        return bayesadddpmmuis2ireg_(d.y, d.X, d.Z, d.nknots, d.knottype, unused, d.b0, d.B0,
                                     kappa, p.s2mean, p.s2sd, p.alphamean, p.alphasd, n0, m);
    });
    return r;
}

run sc(const Design& d, double nu, const Priors& p, int n0, int m, int seed) {
    run r;
    const capture c(&r.out);
    r.R = seeded(seed, [&] {
        return bayesadddpmreg_(d.y, d.X, d.Z, d.nknots, d.knottype, nu, d.b0, d.B0, p.s2mean,
                               p.s2sd, p.alphamean, p.alphasd, n0, m);
    });
    return r;
}

void export_design(const Design& d, const vekreg& R) {
    rtest::assign("y", Rcpp::wrap(d.y));
    rtest::assign("B", Rcpp::wrap(R.Borig));
    rtest::assign("b0", Rcpp::wrap(d.b0));
    rtest::assign("B0", Rcpp::wrap(d.B0));
    rtest::eval("y <- drop(y); b0 <- drop(b0)");
}

void expect_terms(const vekreg& R, double next,
                  const std::vector<std::pair<std::string, double>>& terms) {
    EXPECT_TRUE(close(R.beta, rtest::mat("ref$beta"), 1e-8));
    EXPECT_TRUE(close(R.alpha, rtest::mat("t(ref$alpha)"), 1e-8));
    for (const auto& [name, value] : terms)
        EXPECT_NEAR(value, rtest::num("ref$" + name), 1e-8) << name;
    EXPECT_NEAR(R.nse, margnse_(rtest::mat("ref$O"), 20), 1e-10);
    EXPECT_EQ(next, rtest::num("ref$next_normal"));
}

// Posterior means of two runs' draws (rows = parameters) against each other:
// the z-scores with both runs' Monte Carlo errors.
arma::vec zscores(const arma::mat& a, const arma::mat& b) {
    rtest::assign("da", Rcpp::wrap(a));
    rtest::assign("db", Rcpp::wrap(b));
    return rtest::vec(R"(
        se <- function(d) apply(d, 1, sd) / sqrt(coda::effectiveSize(coda::mcmc(t(d))))
        (rowMeans(da) - rowMeans(db)) / sqrt(se(da)^2 + se(db)^2)
    )");
}

}  // namespace

// Short runs (no progress blocks, only the closing lines) against their replay in R: every draw,
// the terms of the log marginal likelihood, the standard error and the next
// normal of the stream (so the likelihood estimates used m and 2500
// orderings). The design is the basis builder's, and the sixth argument of
// the location-and-scale sampler is not read.
TEST(AddDpm, ReplayInR) {
    define_adddpm_reference();
    const Design d = additive(41, 24, "rnorm(n, 0, 0.3)");
    const Priors p{0.5, 1.0, 2.0, 1.5};

    const run a = ls(d, 0.0, 1.5, p, 3, 25, 7);
    double next = rndn_();
    const std::string closing =
        "calculating log-likelihood ...\ndone \n"
        "calculating marginal likelihood and various summaries \n";
    EXPECT_EQ(a.out, closing);
    EXPECT_TRUE(dtest::same(a.R.Borig, makebasisdatorig_(d.X, d.Z, d.nknots, d.knottype)));
    export_design(d, a.R);
    rtest::eval("set.seed(7); ref <- add_ls_ref(y, B, b0, B0, 1.5, 0.5, 1, 2, 1.5, 3, 25)");
    const vekreg& A = a.R;
    expect_terms(A, next,
                 {{"loglik", A.loglik},
                  {"priorbeta", A.priorbeta},
                  {"prioralph", A.prioralph},
                  {"pdfb", A.pdfb},
                  {"logmarg", A.logmarg}});
    const run u = ls(d, -3.0e7, 1.5, p, 3, 25, 7);
    EXPECT_TRUE(dtest::same(u.R.beta, A.beta));
    EXPECT_EQ(u.R.logmarg, A.logmarg);

    const run b = sc(d, 4.0, p, 3, 25, 8);
    next = rndn_();
    EXPECT_EQ(b.out, closing);
    rtest::eval("set.seed(8); ref <- add_sc_ref(y, B, b0, B0, 4, 0.5, 1, 2, 1.5, 3, 25)");
    const vekreg& S = b.R;
    EXPECT_TRUE(close(S.s2, rtest::mat("t(ref$s2)"), 1e-8));
    expect_terms(S, next,
                 {{"loglik", S.loglik},
                  {"priorbeta", S.priorbeta},
                  {"priors2", S.priors2},
                  {"prioralph", S.prioralph},
                  {"pdfs2", S.pdfs2},
                  {"pdfb", S.pdfb},
                  {"logmarg", S.logmarg}});
}

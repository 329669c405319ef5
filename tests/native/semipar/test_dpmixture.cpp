#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../updates/dpreference.h"
#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rsession.h"
#include "semipar/semipar.h"

namespace {

// An additive model y = 1 + 0.5 x + sin(z) + e with the errors drawn by
// the R code `errors` (n = 80): X = [1, x], one smooth column (8 knots).
struct additive {
    arma::vec y;
    vekreg S;
    arma::vec lamstmean{1.0, 2.0}, lamstsd{1.0, 2.0}, cvec{1.0, 1.5};
    additive(int seed, const std::string& errors) {
        rtest::eval("set.seed(" + std::to_string(seed) + "); n <- 80; x <- runif(n); z <- runif(n, -2, 2)");
        y = rtest::vec("1 + 0.5 * x + sin(z) + " + errors);
        S = makebasisdatOU_(rtest::mat("cbind(1, x)"), rtest::mat("cbind(z)"), arma::Col<int>{8},
                            arma::Col<int>{0}, arma::vec(4, arma::fill::zeros));
    }
};

struct run {
    vekreg R;
    std::string out;
};

run dpm(const additive& d, double kappa, double alphamean, double alphasd, int n0, int m) {
    testing::internal::CaptureStdout();
    run r;
    r.R = dpmmuis2ireglamk_(d.y, d.S.B, d.S.beta0r_, d.S.beta0f, d.S.A0inv_, d.S.A0invf, d.S.A0_,
                            d.S.A0f, d.S.L0pf_, d.S.bsizes, kappa, 1.0, 1.0, d.lamstmean, d.lamstsd,
                            d.cvec, alphamean, alphasd, n0, m);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Position of the first line equal to s at or after `from`; -1 when none.
long find(const std::vector<std::string>& v, const std::string& s, long from = 0) {
    for (long i = from; i < static_cast<long>(v.size()); ++i)
        if (v[i] == s) return i;
    return -1;
}

}  // namespace

// Output text, the result members and their identities, and replay from
// the same seed; n0 = 0 keeps the first sweep.
TEST(DpMixture, ProgressResultAndReplay) {
    const additive d(3, "rnorm(n, 0, 0.3)");
    const int m = 1000;
    rtest::eval("set.seed(17)");
    const run a = dpm(d, 1.0, 1.0, 1.0, 0, m);
    const std::vector<std::string> v = lines(a.out);

    // two main-run blocks, one reduced-run block
    const long g500 = find(v, "this is g500"), g1000 = find(v, "this is g1000");
    ASSERT_GE(g500, 0);
    ASSERT_GT(g1000, g500);
    EXPECT_EQ(find(v, "this is g1500"), -1);
    for (long g : {g500, g1000}) {
        EXPECT_EQ(v[g + 1], "this is lamst1");
        EXPECT_EQ(v[g + 4], "this is lam1");
        EXPECT_EQ(v[g + 7], "this is alpha");
        EXPECT_EQ(v[g + 9], "this is number of clusters");
        EXPECT_GE(std::stoi(v[g + 10]), 1);
        EXPECT_EQ(v[g + 11], "****************");
    }
    const long pm = find(v, "POSTERIOR MEAN");
    ASSERT_GT(pm, g1000);
    const std::vector<std::string> summary = {"lambast", "", "", "lambda", "", "", "alpha", "",
                                              "****************",
                                              "starting marginal likelihood calculation by Tarv (1995)"};
    for (size_t i = 0; i < summary.size(); ++i)
        if (!summary[i].empty()) EXPECT_EQ(v[pm + 1 + i], summary[i]) << i;
    const double alphabar = std::stod(v[pm + 8]);
    const long red = find(v, "this is g in second reduced run1000", pm);
    ASSERT_GT(red, pm);
    EXPECT_EQ(v[red + 1], "this is pdfalph");
    EXPECT_EQ(v[red + 3], "this is pdfb");
    EXPECT_EQ(v[red + 5], "****************");
    const long lik = find(v, "calculating log-likelihood by Hyke and Tarv (2003)...", red);
    ASSERT_GT(lik, red);
    EXPECT_EQ(v[lik + 1], "done ");
    EXPECT_EQ(v[lik + 2], "calculating marginal likelihood and various summaries ");
    EXPECT_EQ(static_cast<long>(v.size()), lik + 3);

    const vekreg& R = a.R;
    const arma::uword k = d.S.B.n_cols, J = d.S.bsizes.n_elem;
    EXPECT_EQ(arma::size(R.beta), arma::size(k, m));
    EXPECT_TRUE(arma::all(arma::vectorise(R.s2 == R.beta)));
    EXPECT_EQ(arma::size(R.lam), arma::size(J, m));
    EXPECT_TRUE(arma::approx_equal(R.lambar, arma::mean(R.lam, 1), "absdiff", 0.0));
    EXPECT_TRUE(arma::approx_equal(
        R.B0invbar, makeB0inv_(d.S.A0inv_, arma::mean(R.lam, 1), d.S.bsizes, k, J), "absdiff", 0.0));
    EXPECT_TRUE(arma::approx_equal(R.lamstnu0, 2.0 * arma::square(d.lamstmean / d.lamstsd), "reldiff", 1e-15));
    EXPECT_TRUE(arma::approx_equal(R.lamstd0, 2.0 * d.lamstmean / arma::square(d.lamstsd), "reldiff", 1e-15));
    EXPECT_EQ(R.priortau2, 0.0);
    EXPECT_EQ(R.pdftau2, 0.0);
    EXPECT_EQ(R.nu0, 0.0);
    EXPECT_EQ(R.d0, 0.0);
    EXPECT_TRUE(R.alpha.is_empty());
    EXPECT_TRUE(std::isnan(R.prioralph) && std::isnan(R.priors2) && std::isnan(R.pdfs2));
    // logmarg holds the log prior of alpha at its posterior mean (printed
    // with six digits), Gamma(1, rate 1) here
    const double rest = R.loglik + R.priorbeta + R.priorlamst - R.pdflamst - R.pdfb;
    EXPECT_NEAR(R.logmarg - rest, -alphabar, 1e-5 * std::max(1.0, alphabar));
    EXPECT_TRUE(std::isfinite(R.logmarg));
    EXPECT_GT(R.nse, 0.0);

    rtest::eval("set.seed(17)");
    const run b = dpm(d, 1.0, 1.0, 1.0, 0, m);
    EXPECT_EQ(b.out, a.out);
    EXPECT_TRUE(arma::all(arma::vectorise(b.R.beta == R.beta)));
    EXPECT_TRUE(arma::all(arma::vectorise(b.R.lam == R.lam)));
    EXPECT_EQ(b.R.logmarg, R.logmarg);
    EXPECT_EQ(b.R.nse, R.nse);
}

// With few sweeps nothing is printed but the closing messages.
TEST(DpMixture, ShortRunPrintsNoBlocks) {
    const additive d(4, "rnorm(n, 0, 0.3)");
    rtest::eval("set.seed(2)");
    const run r = dpm(d, 1.0, 1.0, 1.0, 100, 300);
    const std::vector<std::string> v = lines(r.out);
    EXPECT_EQ(v[0], "POSTERIOR MEAN");
    EXPECT_EQ(find(v, "this is g500"), -1);
    EXPECT_EQ(find(v, "this is g in second reduced run1000"), -1);
    EXPECT_EQ(r.R.beta.n_cols, 300u);
}

// Intercept only, six observations: the log marginal likelihood against
// the exact value, a double integral over the intercept (whose prior,
// lambda* integrated out, is a Student-t) and alpha of the likelihood summed
// over all 203 partitions with the cluster parameters integrated out.
TEST(DpMixture, MarginalLikelihoodMatchesQuadrature) {
    dptest::define_reference();
    const arma::vec y = {-1.3, -0.9, -1.1, 0.8, 1.4, 1.0};
    const arma::mat B(6, 1, arma::fill::ones), P0(1, 1, arma::fill::value(0.25));
    const arma::field<arma::vec> beta0f = {arma::vec{0.0}};
    const arma::field<arma::mat> L0pf = {arma::sqrt(P0)}, none;
    const double kappa = 1.0, s2mean = 1.0, s2sd = 1.0, alphamean = 1.0, alphasd = 1.0;
    const arma::vec lamstmean{1.0}, lamstsd{0.5}, cvec{1.0};
    rtest::eval("set.seed(12)");
    testing::internal::CaptureStdout();
    const vekreg R = dpmmuis2ireglamk_(y, B, arma::vec{0.0}, beta0f, P0, none, arma::mat(), none,
                                       L0pf, arma::Col<int>{1}, kappa, s2mean, s2sd, lamstmean,
                                       lamstsd, cvec, alphamean, alphasd, 500, 5000);
    testing::internal::GetCapturedStdout();
    rtest::assign("y", Rcpp::wrap(y));
    const double exact = rtest::num(R"(local({
        nu0 <- 6; d0 <- 4; tau <- 1            # IG with mean 1 and sd 1
        P <- partitions(6); K <- apply(P, 1, max)
        b <- seq(-8, 8, length = 401); la <- seq(log(1e-5), log(200), length = 200); a <- exp(la)
        A <- matrix(0, length(b), nrow(P))
        for (r in seq_len(nrow(P))) for (k in seq_len(K[r])) {
            yk <- y[P[r, ] == k]; p <- length(yk)
            S1 <- sum(yk) - p * b; S2 <- sum(yk^2) - 2 * b * sum(yk) + p * b^2
            q <- nu0 / d0 * (S2 - tau * S1^2 / (1 + tau * p))
            A[, r] <- A[, r] + lgamma(p) + lgamma((nu0 + p) / 2) - lgamma(nu0 / 2) -
                p / 2 * log(nu0 * pi) - (p * log(d0 / nu0) + log(1 + tau * p)) / 2 -
                (nu0 + p) / 2 * log1p(q / nu0)
        }
        shape <- 4; rate <- 4; s <- sqrt(rate / (shape * 0.25))   # lambda* ~ Gamma(4, rate 4)
        lprior_b <- dt(b / s, 2 * shape, log = TRUE) - log(s)
        L <- vapply(a, function(al) {
            x <- sweep(A, 2, K * log(al), "+") - sum(log(al + 0:5))
            M <- apply(x, 1, max); M + log(rowSums(exp(x - M)))
        }, numeric(length(b)))
        lf <- L + lprior_b + rep(dgamma(a, 1, 1, log = TRUE) + la, each = length(b))
        M <- max(lf); F <- exp(lf - M)
        trap <- function(v, h) h * (sum(v) - (v[1] + v[length(v)]) / 2)
        inner <- apply(F, 2, trap, h = b[2] - b[1])
        M + log(trap(inner, la[2] - la[1]))
    }))");
    EXPECT_NEAR(R.logmarg, exact, 4 * R.nse + 0.02) << "nse " << R.nse;
}

TEST(DpMixture, Errors) {
    const additive d(5, "rnorm(n)");
    const auto call = [&](const arma::vec& cvec, int m) {
        testing::internal::CaptureStdout();
        try {
            dpmmuis2ireglamk_(d.y, d.S.B, d.S.beta0r_, d.S.beta0f, d.S.A0inv_, d.S.A0invf, d.S.A0_,
                              d.S.A0f, d.S.L0pf_, d.S.bsizes, 1.0, 1.0, 1.0, d.lamstmean,
                              d.lamstsd, cvec, 1.0, 1.0, 2, m);
        } catch (const std::exception& e) {
            testing::internal::GetCapturedStdout();
            return std::string(e.what());
        }
        testing::internal::GetCapturedStdout();
        return std::string("no exception");
    };
    EXPECT_EQ(call(arma::vec{1, 1, 1}, 30),
              "element-wise division: incompatible matrix dimensions: 2x1 and 3x1");
    EXPECT_NE(call(d.cvec, 0), "no exception");
    // fewer kept sweeps than the 20 lags of the standard error
    EXPECT_EQ(call(d.cvec, 10), "Mat::submat(): indices out of bounds or incorrectly used");
}

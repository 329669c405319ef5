// The probit and t-link probit additive samplers: the chains replayed in R,
// the log marginal likelihood against quadrature, recovery on simulated
// data, separable data, the progress text and bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "rdata/rdata.h"
#include "rreference.h"

namespace {

// R transcription of both chains on the helpers of the reference: latent
// utilities by the inverse cdf, for the t link the root weights, beta in
// the precision form, lambda* block by block; then the reduced run at
// lambar for the ordinate of beta. nu = NA runs the probit.
const char* binary_reference = R"R(
bin_ref <- function(y, B, b0, b0f, P0, L0f, bs, lm, lsd, cc, n0, m, nu = NA) {
  tl <- !is.na(nu); n <- length(y); K <- length(bs)
  lnu0 <- 2 * lm^2 / lsd^2; ld0 <- 2 * lm / lsd^2; lambda <- lm / cc
  beta <- drop(solve(crossprod(B) + scaleprior(P0, lambda, bs), crossprod(B, y)))
  w <- rep(1, n)
  step <- function(B0) {
    mu <- drop(B %*% beta)
    u <- runif(n); Fm <- pnorm(-mu * w)
    z <- mu + qnorm(u * Fm * (1 - 2 * y) + (Fm + u) * y) / w
    if (tl) w <<- sqrt(rchisq(n, nu + 1) / ((z - mu)^2 + nu))
    Xt <- B * w
    fb <- beta_draw(crossprod(Xt), crossprod(Xt, z * w), 1, B0, b0)
    beta <<- fb$beta
    fb
  }
  d <- list(beta = matrix(0, ncol(B), m), lam = matrix(0, K, m), lamst = matrix(0, K, m),
            nu1 = matrix(0, K, m), d1 = matrix(0, K, m))
  for (i in seq_len(n0 + m)) {
    step(scaleprior(P0, lambda, bs))
    l <- lamst_draw(beta, b0f, L0f, bs, lnu0, ld0, cc); lambda <- l$lam
    if (i > n0) {
      t <- i - n0; d$beta[, t] <- beta; d$lam[, t] <- l$lam; d$lamst[, t] <- l$lamst
      d$nu1[, t] <- l$nu1; d$d1[, t] <- l$d1
    }
  }
  betabar <- rowMeans(d$beta); lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs)
  pb <- lme(vapply(seq_len(m), function(t) { fb <- step(B0); ldmvn(betabar, fb$b1, fb$P1) }, 0))
  eta <- drop(B %*% betabar)
  r <- list(beta = d$beta, lam = d$lam, lambar = lambar, B0invbar = B0, nu0 = lnu0, d0 = ld0,
            loglik = sum(dbinom(y, 1, if (tl) pt(eta, nu) else pnorm(eta), log = TRUE)),
            priorbeta = ldmvn(betabar, b0, B0),
            priorlamst = sum(dgamma(lamstbar, lnu0 / 2, rate = ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfb = pb$v, O = rbind(pl$w, pb$w), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priorlamst - (r$pdflamst + r$pdfb)
  r
}
)R";

// The degrees of freedom that select the probit sampler in run_bin.
const double probit = std::numeric_limits<double>::quiet_NaN();

// The probit value is a NaN, which compares unequal even to itself, so it has to be recognised
// with isnan and never with ==.
const char* linkname(double nu) { return std::isnan(nu) ? "probit" : "t link"; }

// Runs one of the two samplers on p: a NaN nu goes to the probit sampler, which takes no degrees
// of freedom, and every other value, valid or not, goes to the t-link one. The arguments agree in
// both up to p.c; the t link then takes nu ahead of n0 and m. Exceptions pass through to the
// caller, which BadInputsThrowBeforeSampling relies on.
vekreg run_bin(const Problem& p, double nu, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        if (std::isnan(nu))
            return binprobnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                       S.A0f, S.L0pf_, S.bsizes, p.lamstmean, p.lamstsd, p.c, n0,
                                       m);
        return tbinprobnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                    S.A0f, S.L0pf_, S.bsizes, p.lamstmean, p.lamstsd, p.c, nu, n0,
                                    m);
    });
}

// Runs a chain and drops its printed text. Tests that compare the text wrap run_bin themselves and
// hand quietly a string to fill.
vekreg quiet_bin(const Problem& p, double nu, int n0, int m, int seed) {
    vekreg r = quietly([&] { return run_bin(p, nu, n0, m, seed); });
    return r;
}

// A binary response on [1, x] and one smooth covariate z with 8 knots
// (knots = 0: no smooth covariate, one prior block); `data` defines n, x,
// z and y.
Problem binary_problem(const std::string& data, int knots = 8) {
    // The matrix with no columns and the empty knot list leave the linear part as the single
    // block, so the basis has two columns and lambda has one row of draws.
    if (knots == 0)
        return make_problem(data, "y", "cbind(1, x)", "matrix(0, n, 0)", arma::Col<int>(),
                            {0.0, 0.0});
    // With the default 8 knots the basis has 9 columns in two blocks, 2 linear ones and 7 for the
    // smooth covariate. The messages expected in BadInputsThrowBeforeSampling quote that 9.
    return make_problem(data, "y", "cbind(1, x)", "cbind(z)", {knots}, {0.0, 0.0, 0.0, 0.0});
}

// The response is 1 where a linear term, a sine wave and a standard normal error add up to more
// than 0, which is the probit model itself. x, z and the errors come from one stream in this
// order, so reordering the statements gives other data under the same seed.
const char* small = "set.seed(5); n <- 40; x <- rnorm(n); z <- runif(n);"
                    "y <- as.numeric(0.2 + 0.8 * x + sin(2 * pi * z) + rnorm(n) > 0)";

}  // namespace

// Both sides start from seed 77 and run 4 burn-in and 25 kept sweeps, so each random number has to
// be used in the same order in C++ and in R. The 25 kept sweeps exceed the lag window of 20 in the
// standard error.
TEST(BinProb, ChainsReplayInR) {
    define_reference();
    rtest::eval(binary_reference);
    const Problem p = binary_problem(small);
    // Puts the data and priors into R under the names the bin_ref call uses. Both links work on
    // the same problem, so once before the loop is enough.
    export_problem(p);
    for (double nu : {probit, 5.0}) {
        SCOPED_TRACE(linkname(nu));
        const vekreg r = quiet_bin(p, nu, 4, 25, 77);
        // Has to be read straight after the sampler: the set.seed in the R replay below restarts
        // the stream, and the number would then say nothing about where the C++ chain stopped.
        const double next = rndn_();
        // is.na is TRUE for a NaN in R, so the probit value also switches bin_ref to the probit
        // link and no separate NA is needed.
        rtest::assign("nu", Rcpp::wrap(nu));
        rtest::eval(
            "set.seed(77); ref <- bin_ref(y, B, b0, b0f, P0, L0f, bs, lm, lsd, cc, 4, 25, nu)");
        // Rounding differences feed from sweep to sweep through the latent utilities, hence 1e-8
        // for what depends on the chain. The gamma prior parameters further down are plain
        // formulas of the prior means and sds and are held to 1e-13.
        EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-8);
        EXPECT_CLOSE(r.lam, rtest::mat("ref$lam"), 1e-8);
        EXPECT_CLOSE(r.lambar, rtest::vec("ref$lambar"), 1e-8);
        EXPECT_CLOSE(r.B0invbar, rtest::mat("ref$B0invbar"), 1e-8);
        EXPECT_CLOSE(r.lamstnu0, rtest::vec("ref$nu0"), 1e-13);
        EXPECT_CLOSE(r.lamstd0, rtest::vec("ref$d0"), 1e-13);
        // Just the first pair names its type; the initializer list takes its element type from it
        // and the braced entries convert.
        for (const auto& [name, value] :
             {std::pair{"loglik", r.loglik}, {"priorbeta", r.priorbeta},
              {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst}, {"pdfb", r.pdfb},
              {"logmarg", r.logmarg}})
            EXPECT_NEAR(value, rtest::num(std::string("ref$") + name), 1e-8) << name;
        // The R side supplies one row of ordinates for lambda* and one for beta, and margnse_
        // turns them into a standard error with 20 lags. This checks the ordinates of each sweep
        // behind the two averages, not margnse_ itself.
        EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-10);
        // Exact on purpose: one draw more or fewer anywhere in the main or the reduced run shifts
        // the stream and gives a different normal.
        EXPECT_EQ(next, rtest::num("ref$next_normal"));
        EXPECT_EQ(r.logmarg, r.loglik + r.priorbeta + r.priorlamst - (r.pdflamst + r.pdfb));
        // no error variance: its members stay as the record leaves them
        EXPECT_TRUE(r.s2.is_empty() && r.tau2.is_empty());
        EXPECT_TRUE(std::isnan(r.priors2) && std::isnan(r.pdfs2) && std::isnan(r.nu0));
    }
}

namespace {

// log p(y) of the model with one linear block by quadrature: adaptive
// Gauss-Hermite over beta (2 coefficients) given lambda, then Gauss-Legendre
// over log lambda* between prior quantiles 1e-10 and 1 - 1e-10.
const char* exact = R"R(
exact_logml <- function(y, B, A0inv, lmean, lsd, cvec, nu = NA) {
  cdf <- if (is.na(nu)) function(q) pnorm(q, log.p = TRUE) else function(q) pt(q, nu, log.p = TRUE)
  s <- 2 * y - 1
  nodes <- function(K, off) {
    i <- seq_len(K - 1); J <- matrix(0, K, K)
    J[cbind(i, i + 1)] <- J[cbind(i + 1, i)] <- off(i)
    e <- eigen(J, symmetric = TRUE)
    list(x = e$values, w = e$vectors[1, ]^2)
  }
  h <- nodes(16, function(i) sqrt(i / 2))
  g <- sqrt(2) * as.matrix(expand.grid(h$x, h$x))
  gw <- as.vector(outer(h$w, h$w))
  mode <- c(0, 0)
  logpy_lam <- function(lam) {
    P <- lam * A0inv
    lp <- function(b) colSums(cdf(s * (B %*% b))) - 0.5 * colSums(b * (P %*% b)) +
      0.5 * determinant(P)$modulus - log(2 * pi)
    mode <<- optim(mode, function(b) -lp(b), method = "BFGS")$par
    L <- t(chol(solve(optimHess(mode, function(b) -lp(b)))))
    v <- lp(mode + L %*% t(g)) + rowSums(g^2) / 2 + log(2 * pi)
    max(v) + log(sum(gw * exp(v - max(v)))) + sum(log(diag(L)))
  }
  a <- lmean^2 / lsd^2; r <- lmean / lsd^2
  lo <- log(qgamma(1e-10, a, r)); hi <- log(qgamma(1 - 1e-10, a, r))
  q <- nodes(40, function(i) i / sqrt(4 * i^2 - 1))
  t <- (hi + lo) / 2 + (hi - lo) / 2 * q$x
  v <- vapply(exp(t), function(l) logpy_lam(l / cvec), 0) + dgamma(exp(t), a, r, log = TRUE) + t
  max(v) + log(sum(q$w * (hi - lo) * exp(v - max(v))))
}
)R";

}  // namespace

// With two coefficients and one lambda the integral over the parameters has three dimensions, few
// enough for quadrature to give log p(y) without simulation. This tests the estimate itself, where
// the replay in R repeats the same method.
TEST(BinProb, LogMarginalLikelihoodMatchesQuadrature) {
    // one linear block only (no smooth covariate): its lambda* is drawn and
    // enters both the ordinate and the prior term
    Problem p = binary_problem(
        "set.seed(3); n <- 30; x <- rnorm(n); y <- as.numeric(0.3 + x + rnorm(n) > 0)", 0);
    // Mean 1 and sd 0.8 give lambda* a gamma prior with shape 1 / 0.64 = 1.5625 and rate 1 / 0.64
    // = 1.5625. With c = 1, lambda equals lambda*.
    p.lamstmean = {1.0};
    p.lamstsd = {0.8};
    p.c = {1.0};
    // Comes after the prior settings are replaced, because exact_logml is given lm, lsd and cc
    // from the exported problem.
    export_problem(p);
    rtest::eval(exact);
    for (double nu : {probit, 4.0}) {
        SCOPED_TRACE(linkname(nu));
        const vekreg r = quiet_bin(p, nu, 500, 4000, 101);
        // A second block would bring in a second lambda, over which exact_logml does not
        // integrate.
        ASSERT_EQ(r.lam.n_rows, 1u);
        rtest::assign("nu", Rcpp::wrap(nu));
        const double want = rtest::num("exact_logml(y, B, P0, lm, lsd, cc, nu)");
        EXPECT_GT(r.nse, 0.0);
        // Allows four standard errors but at least 0.02: an nse of 0.003 would give 0.012, so 0.02
        // applies, while 0.01 gives 0.04.
        EXPECT_NEAR(r.logmarg, want, std::max(4.0 * r.nse, 0.02));
    }
}

TEST(BinProb, RecoversTheFunctionAndTheLargeNuLinkAgreesWithProbit) {
    // y = 1 when 0.5 x + g(z) + e > 0, g(z) = 1.5 sin(2 pi z), 20 knots
    const Problem p = binary_problem(
        "set.seed(9); n <- 500; x <- rnorm(n); z <- runif(n); g <- 1.5 * sin(2 * pi * z);"
        "y <- as.numeric(0.5 * x + g + rnorm(n) > 0)",
        20);
    export_problem(p);
    // The intercept can take up any constant in g, so its level is not compared; the true and the
    // fitted curve are both centred first.
    const arma::vec g = rtest::vec("g - mean(g)");
    // The two runs use different seeds, so their simulation errors can be treated as independent
    // when the marginal likelihoods are compared at the end.
    const vekreg P = quiet_bin(p, probit, 300, 1500, 1);
    const vekreg T = quiet_bin(p, 500.0, 300, 1500, 2);
    for (const vekreg* r : {&P, &T}) {
        SCOPED_TRACE(r == &P ? "probit" : "t link");
        arma::mat gsd;
        arma::vec ghat = calculateghatgsd_(p.S.Bf, p.S.bsizes, r->beta, 500, gsd);
        ghat -= arma::mean(ghat);
        EXPECT_LT(std::sqrt(arma::mean(arma::square(ghat - g))), 0.3);
        // Row 1 holds the draws for x, since the linear block is [1, x] and rows count from 0. The
        // latent error has variance 1 in the simulation as in the probit model, so 0.5 is the
        // value on the model's own scale.
        EXPECT_NEAR(arma::mean(r->beta.row(1)), 0.5, 0.2);
        // the log-likelihood at the posterior mean, as R computes it
        rtest::assign("pm", Rcpp::wrap(arma::vec(arma::mean(r->beta, 1))));
        const double want =
            rtest::num(r == &P ? "sum(dbinom(y, 1, pnorm(B %*% pm), log = TRUE))"
                               : "sum(dbinom(y, 1, pt(B %*% pm, 500), log = TRUE))");
        // The tolerance is relative, because a log-likelihood summed over 500 observations is
        // large in size.
        EXPECT_NEAR(r->loglik, want, 1e-9 * std::abs(want));
    }
    // A t distribution with 500 degrees of freedom is almost normal, so both models should give
    // nearly the same value. The standard errors combine as a root sum of squares: 0.03 and 0.04
    // give 0.05 and a tolerance of 0.25.
    EXPECT_NEAR(T.logmarg, P.logmarg, 4.0 * std::hypot(P.nse, T.nse) + 0.05);
}

TEST(BinProb, SeparableResponsesKeepEveryDrawFinite) {
    // y = 1 exactly when x > 0, with one far outlying x
    const Problem p = binary_problem(
        "set.seed(4); n <- 60; x <- c(rnorm(n - 1), 40); z <- runif(n); y <- as.numeric(x > 0)");
    for (double nu : {probit, 3.0}) {
        SCOPED_TRACE(linkname(nu));
        const vekreg r = quiet_bin(p, nu, 100, 200, 6);
        EXPECT_TRUE(r.beta.is_finite());
        EXPECT_TRUE(r.lam.is_finite());
        EXPECT_TRUE(arma::all(arma::vectorise(r.lam) > 0.0));
        for (double v : {r.loglik, r.priorbeta, r.priorlamst, r.pdflamst, r.pdfb, r.logmarg})
            EXPECT_TRUE(std::isfinite(v));
        // the nse too, but for a logmarg above 0, which marks it +Inf
        EXPECT_EQ(r.nse == arma::datum::inf, r.logmarg > 0.0) << r.logmarg << " " << r.nse;
        EXPECT_EQ(std::isfinite(r.nse), r.logmarg <= 0.0) << r.logmarg << " " << r.nse;
    }
}

namespace {

// Formats a vector through the stream output of Armadillo as one row with its own line end, so
// widths and digits follow the library and need no copying into the expected text.
std::string row(const arma::vec& x) {
    std::ostringstream s;
    s << x.t();
    return s.str();
}

}  // namespace

// The sweep number in the progress text counts burn-in and kept sweeps together, while the values
// printed come from the current sweep.
TEST(BinProb, PrintsProgressEvery500SweepsAndThePosteriorMeans) {
    // c = (1, 0.5): lambda* = lambda c is exact, so lambast prints as lambar % c
    const Problem p = binary_problem(small);
    ASSERT_EQ(p.c(1), 0.5);
    const struct {
        // With 300 + 200 sweeps, sweep 500 is kept sweep 200 and sits in column 199; with 0 + 600
        // it is column 499; 100 + 300 stops at sweep 400 and prints no block.
        int n0, m, at;  // at: the kept column printed at sweep 500, or -1
    } cases[] = {{300, 200, 199}, {0, 600, 499}, {100, 300, -1}};
    for (const auto& c : cases) {
        for (double nu : {probit, 5.0}) {
            SCOPED_TRACE(std::to_string(c.n0) + " + " + std::to_string(c.m) + ", " + linkname(nu));
            std::string out;
            const vekreg r = quietly([&] { return run_bin(p, nu, c.n0, c.m, 8); }, &out);
            const std::string stars = "****************\n";
            std::string want;
            if (c.at >= 0)
                want = "this is g500\nthis is lam1\n" + row(r.lam.col(c.at)) + "\n" + stars;
            // row already ends its line, so the extra line break leaves an empty line after each
            // vector. When no sweep 500 is reached, this summary is the entire expected text.
            want += "POSTERIOR MEAN\nlambast\n" + row(r.lambar % p.c) + "\nlambda\n" +
                    row(r.lambar) + "\n" + stars;
            EXPECT_EQ(out, want);
        }
    }
}

TEST(BinProb, BadInputsThrowBeforeSampling) {
    ASSERT_EQ(binary_problem(small).S.B.n_cols, 9u);  // K = 2 blocks
    const struct {
        const char* what;
        void (*spoil)(Problem&, int&, int&);
        const char* msg;  // after "<sampler>(): " for the sampler's own checks
        bool own;
    } cases[] = {
        {"c shorter than the means", [](Problem& p, int&, int&) { p.c = {1.0}; },
         "cvec (argument 13) must have one element per block of bsizes, 2; it has 1", true},
        {"A0inv_ not k x k", [](Problem& p, int&, int&) { p.S.A0inv_ = arma::eye(3, 3); },
         "A0inv_ (argument 5) must be 9 x 9 (one row and column per column of B); it is 3 x 3",
         true},
        {"blocks past k", [](Problem& p, int&, int&) { p.S.bsizes = {2, 8}; },
         "bsizes (argument 10) must hold block sizes that sum to the 9 columns of B; they sum "
         "to 10", true},
        {"one prior-mean block",
         [](Problem& p, int&, int&) {
             arma::field<arma::vec> first(1);
             first(0) = p.S.beta0f(0);
             p.S.beta0f = first;
         },
         "beta0f (argument 4) must hold one entry per block of bsizes, 2; it holds 1", true},
        {"y and B disagree", [](Problem& p, int&, int&) { p.y.shed_row(0); },
         "B (argument 2) must have 39 rows, one per observation of y; it has 40", true},
        // a zero prior precision beside a zero column would leave the start
        // singular; the precision that its factors do not describe goes first
        {"singular start",
         [](Problem& p, int&, int&) {
             p.S.A0inv_.zeros();
             p.S.B.col(8).zeros();
         },
         "A0inv_ (argument 5) must be a prior precision, with a positive diagonal; its row 1, "
         "column 1 is 0",
         true},
        {"negative burn-in", [](Problem&, int& n0, int&) { n0 = -1; },
         "needs n0 >= 0 burn-in and m >= 1 kept sweeps", true},
        {"no kept sweeps", [](Problem&, int&, int& m) { m = 0; },
         "needs n0 >= 0 burn-in and m >= 1 kept sweeps", true},
    };
    for (double nu : {probit, 5.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + linkname(nu));
            Problem p = binary_problem(small);
            int n0 = 5, m = 30;
            c.spoil(p, n0, m);
            const std::string who = std::isnan(nu) ? "binprobnufixedlamk_" : "tbinprobnufixedlamk_";
            std::string out;
            const std::string got = quietly([&] { return thrown([&] { run_bin(p, nu, n0, m, 1); }); }, &out);
            EXPECT_EQ(out, "");
            EXPECT_EQ(got, c.own ? who + "(): " + c.msg : std::string(c.msg));
        }
    }
    const Problem p = binary_problem(small);
    for (double nu : {0.0, -2.0, std::numeric_limits<double>::infinity(), probit}) {
        SCOPED_TRACE(nu);
        const vekreg& S = p.S;
        EXPECT_ERROR(tbinprobnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                          S.L0pf_, S.bsizes, p.lamstmean, p.lamstsd, p.c, nu, 5, 30),
                     std::exception, "tbinprobnufixedlamk_(): the degrees of freedom must be > 0 and finite");
    }
}

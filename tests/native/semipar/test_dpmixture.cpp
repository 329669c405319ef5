#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "close.h"
#include "dpmreference.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"

namespace {

// The result record of one call together with the text it printed.
struct run {
    vekreg R;
    std::string out;
};

run dpm(const Problem& p, double kappa, double alphamean, double alphasd, int n0, int m, int seed) {
    run r;
    // Has to be in place before the sampler starts, so that progress text and summary both land in
    // r.out.
    const capture c(&r.out);
    r.R = seeded(seed, [&] {
        const vekreg& S = p.S;
        return dpmmuis2ireglamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                 S.L0pf_, S.bsizes, kappa, p.s2mean, p.s2sd, p.lamstmean, p.lamstsd,
                                 p.c, alphamean, alphasd, n0, m);
    });
    return r;
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
size_t count(const std::string& text, const std::string& s) {
    size_t c = 0;
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++c;
    return c;
}

// y = 1 + 0.5 x + sin(z) + e, n = 100, with the errors e drawn by `errors`.
Problem additive(int seed, const std::string& errors) {
    // errors is an R expression that may use n. It is evaluated after x and z are drawn, so
    // problems with the same seed share these covariates whatever the errors are.
    return make_problem(
        "set.seed(" + std::to_string(seed) + "); n <- 100; x <- runif(n); z <- runif(n, -2, 2)",
        "1 + 0.5 * x + sin(z) + " + errors, "cbind(1, x)", "cbind(z)", {8},
        arma::vec(4, arma::fill::zeros));
}

}  // namespace

// A short run (no progress blocks) against its replay in R: every draw, the
// terms of the log marginal likelihood and the next normal of the stream.
TEST(DpMixture, ReplaysInR) {
    define_dpm_reference();
    const Problem p = tiny_problem();
    export_problem(p);
    // kappa, the concentration prior, the run lengths and the seed are written again in the
    // dpm_ref call below and must change together with it.
    const run r = dpm(p, 1.5, 2.0, 1.5, 3, 25, 31);
    // Read before set.seed restarts the stream in R, so that it shows where the sampler left the
    // generator.
    const double next = rndn_();
    rtest::eval(
        "set.seed(31); ref <- dpm_ref(y, B, b0, b0f, P0, L0f, bs, 1.5, s2m, s2sd, lm, lsd, "
        "cc, 2, 1.5, 3, 25)");
    const vekreg& R = r.R;
    expect_replayed(R, next,
                    {{"loglik", R.loglik},
                     {"priorbeta", R.priorbeta},
                     {"priorlamst", R.priorlamst},
                     {"pdflamst", R.pdflamst},
                     {"pdfb", R.pdfb},
                     {"logmarg", R.logmarg}});
    // The summary being the first line confirms that 28 sweeps print no progress.
    EXPECT_EQ(lines(r.out)[0], "POSTERIOR MEAN");
}

// Output text, the result members and their identities, and the same
// output from the same seed; n0 = 0 keeps the first sweep.
TEST(DpMixture, ProgressResultAndReproducibility) {
    const Problem p = additive(3, "rnorm(n, 0, 0.3)");
    const int m = 1000;
    // Without burn-in the 1000 main sweeps reach the progress marks at 500 and 1000, and none at
    // 1500.
    const run a = dpm(p, 1.0, 1.0, 1.0, 0, m, 17);
    const std::vector<std::string> v = lines(a.out);

    // two main-run blocks, one reduced-run block
    const long g500 = find(v, "this is g500"), g1000 = find(v, "this is g1000");
    // find gives -1 for a missing line, so these have to stop the test before the offsets below
    // are used as indices.
    ASSERT_GE(g500, 0);
    ASSERT_GT(g1000, g500);
    EXPECT_EQ(find(v, "this is g1500"), -1);
    // After each label lamst1 and lam1 take two lines and alpha takes one, which puts the labels
    // at offsets 1, 4, 7 and 9 and the cluster count at 10.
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
    // An empty entry marks a line that holds values and is skipped in the loop, not a line
    // expected to be blank.
    const std::vector<std::string> summary = {
        "lambast",
        "",
        "",
        "lambda",
        "",
        "",
        "alpha",
        "",
        "****************",
        "starting marginal likelihood calculation by Tarv (1995)"};
    for (size_t i = 0; i < summary.size(); ++i)
        if (!summary[i].empty()) EXPECT_EQ(v[pm + 1 + i], summary[i]) << i;
    // The label "alpha" is entry 6 and stands at pm + 7, so its value is on the next line.
    const double alphabar = std::stod(v[pm + 8]);
    // Starts at the summary, which makes the order of the output part of the test.
    const long red = find(v, "this is g in second reduced run1000", pm);
    ASSERT_GT(red, pm);
    EXPECT_EQ(v[red + 1], "this is pdfalph");
    EXPECT_EQ(v[red + 3], "this is pdfb");
    EXPECT_EQ(v[red + 5], "****************");
    const long lik = find(v, "calculating log-likelihood by Hyke and Tarv (2003)...", red);
    ASSERT_GT(lik, red);
    EXPECT_EQ(v[lik + 1], "done ");
    EXPECT_EQ(v[lik + 2], "calculating marginal likelihood and various summaries ");
    // Nothing may follow the last message.
    EXPECT_EQ(static_cast<long>(v.size()), lik + 3);

    const vekreg& R = a.R;
    const arma::uword k = p.S.B.n_cols, J = p.S.bsizes.n_elem;
    EXPECT_EQ(arma::size(R.beta), arma::size(k, m));
    // This sampler's record holds the same matrix in s2 as in beta, so s2 must not be read as
    // variances here.
    EXPECT_SAME(R.s2, R.beta);
    EXPECT_EQ(arma::size(R.lam), arma::size(J, m));
    EXPECT_SAME(R.lambar, arma::mean(R.lam, 1));
    EXPECT_SAME(R.B0invbar, makeB0inv_(p.S.A0inv_, arma::mean(R.lam, 1), p.S.bsizes, k, J));
    // These are twice the gamma shape and twice the rate of the lambda* prior, mean^2 / sd^2 and
    // mean / sd^2.
    EXPECT_CLOSE(R.lamstnu0, 2.0 * arma::square(p.lamstmean / p.lamstsd), 1e-14);
    EXPECT_CLOSE(R.lamstd0, 2.0 * p.lamstmean / arma::square(p.lamstsd), 1e-14);
    // These members are expected to be 0, whereas the three tested below hold NaN; the two groups
    // are not interchangeable.
    for (double zero : {R.priortau2, R.pdftau2, R.nu0, R.d0}) EXPECT_EQ(zero, 0.0);
    EXPECT_TRUE(R.alpha.is_empty());
    EXPECT_TRUE(std::isnan(R.prioralph) && std::isnan(R.priors2) && std::isnan(R.pdfs2));
    // logmarg holds the log prior of alpha at its posterior mean (printed
    // with six digits), Gamma(1, rate 1) here
    const double rest = R.loglik + R.priorbeta + R.priorlamst - R.pdflamst - R.pdfb;
    // The log density of Gamma(1, rate 1) at a is -a, so an alpha mean of 1.5 leaves a difference
    // of -1.5. alphabar is read back from rounded text, hence a tolerance relative to its size.
    EXPECT_NEAR(R.logmarg - rest, -alphabar, 1e-5 * std::max(1.0, alphabar));
    EXPECT_GT(R.nse, 0.0);

    const run b = dpm(p, 1.0, 1.0, 1.0, 0, m, 17);
    EXPECT_EQ(b.out, a.out);
    EXPECT_SAME(b.R.beta, R.beta);
    EXPECT_SAME(b.R.lam, R.lam);
    EXPECT_EQ(b.R.logmarg, R.logmarg);
    EXPECT_EQ(b.R.nse, R.nse);
}

// Gaussian errors and a concentration near 0 (Gamma(1, rate 1000)): one
// cluster, whose mean is held near 0 by a small kappa, so the posterior
// means of beta are the Gaussian sampler's within Monte Carlo error.
TEST(DpMixture, OneClusterAgreesWithGaussianSampler) {
    const Problem p = additive(7, "rnorm(n, 0, 0.4)");
    // Mean and sd of 0.001 give the concentration shape 1 and rate 1000, so new clusters are
    // hardly ever opened.
    const run d = dpm(p, 1e-3, 1e-3, 1e-3, 500, 3000, 71);
    const vekreg g = quietly([&] { return run_gauss(p, 500, 3000, 72); });
    // The 500 + 3000 sweeps print a block at each multiple of 500, which makes 7. The line break
    // after the 1 keeps counts such as 10 or 12 from matching.
    EXPECT_EQ(count(d.out, "this is number of clusters\n1\n"), 7u);
    rtest::assign("bd", Rcpp::wrap(d.R.beta));
    rtest::assign("bg", Rcpp::wrap(g.beta));
    // Divides each difference in posterior means by its standard error. Successive draws are
    // correlated, so the effective sample size stands in for the number of draws; coda wants one
    // draw per row, hence the transpose.
    const arma::vec z = rtest::vec(R"(
        se <- function(b) apply(b, 1, sd) / sqrt(coda::effectiveSize(coda::mcmc(t(b))))
        (rowMeans(bd) - rowMeans(bg)) / sqrt(se(bd)^2 + se(bg)^2)
    )");
    EXPECT_LT(arma::max(arma::abs(z)), 4.0) << z.t();
}

// Bimodal errors: the mixture's log marginal likelihood, the same from two
// seeds within the standard errors, exceeds the Gaussian model's clearly.
TEST(DpMixture, BimodalErrorsFavourTheMixture) {
    // The errors sit around -1.5 and 1.5 with sd 0.3, a shape that one normal distribution cannot
    // follow.
    const Problem p = additive(6, "ifelse(runif(n) < 0.5, -1.5, 1.5) + rnorm(n, 0, 0.3)");
    const run a = dpm(p, 1.0, 1.0, 1.0, 500, 2000, 60);
    const run b = dpm(p, 1.0, 1.0, 1.0, 500, 2000, 61);
    const vekreg g = quietly([&] { return run_gauss(p, 500, 2000, 62); });
    EXPECT_LT(std::abs(a.R.logmarg - b.R.logmarg), 4 * std::hypot(a.R.nse, b.R.nse));
    // A difference of 20 on the log scale is a factor of about 485 million in favour of the
    // mixture.
    EXPECT_GT(a.R.logmarg - g.logmarg, 20.0) << a.R.logmarg << " " << g.logmarg;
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
    // The elementwise root is a Cholesky factor only because P0 is 1 x 1: the precision 0.25 gives
    // 0.5. none is an empty field for the arguments this model leaves unfilled.
    const arma::field<arma::mat> L0pf = {arma::sqrt(P0)}, none;
    const double kappa = 1.0, s2mean = 1.0, s2sd = 1.0, alphamean = 1.0, alphasd = 1.0;
    // Mean 1 and sd 0.5 give lambda* shape 1 / 0.25 = 4 and rate 4, the numbers written into the R
    // code below. That code repeats the priors as literals and has to be edited along with these
    // constants.
    const arma::vec lamstmean{1.0}, lamstsd{0.5}, cvec{1.0};
    const vekreg R = quietly([&] {
        return seeded(12, [&] {
            return dpmmuis2ireglamk_(y, B, arma::vec{0.0}, beta0f, P0, none, arma::mat(), none, L0pf,
                                     arma::Col<int>{1}, kappa, s2mean, s2sd, lamstmean, lamstsd, cvec,
                                     alphamean, alphasd, 500, 5000);
        });
    });
    rtest::assign("y", Rcpp::wrap(y));
    // A holds the log likelihood of each partition on a grid of intercepts, L sums over partitions
    // with their weights given alpha, and two trapezoid rules integrate over the intercept and log
    // alpha. The added la is the Jacobian of that log scale. Maxima are taken out before exp so
    // that small terms do not all underflow. The inverse gamma with nu0 = 6 and d0 = 4 has mean 2
    // / (3 - 1) = 1 and sd 1.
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
    // The fixed 0.02 is added to the four standard errors, leaving some room even when nse is
    // tiny.
    EXPECT_NEAR(R.logmarg, exact, 4 * R.nse + 0.02) << "nse " << R.nse;
}

TEST(DpMixture, Errors) {
    Problem p = additive(5, "rnorm(n)");
    const arma::vec c = p.c;
    const auto message = [&](const arma::vec& cvec, int n0, int m) {
        p.c = cvec;
        return thrown([&] { dpm(p, 1.0, 1.0, 1.0, n0, m, 1); });
    };
    EXPECT_EQ(message(arma::vec{1, 1, 1}, 2, 30),
              "dpmmuis2ireglamk_(): cvec (argument 16) must have one element per block of "
              "bsizes, 2; it has 3");
    const std::string runs = "dpmmuis2ireglamk_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    for (const auto& [n0, m] : {std::pair{-1, 30}, {0, 0}}) EXPECT_EQ(message(c, n0, m), runs);
    // the standard error's 20 lags need 21 kept sweeps
    EXPECT_EQ(message(c, 2, 10),
              "dpmmuis2ireglamk_(): needs m > 20 kept sweeps, the lag window of the numerical "
              "standard error; m is 10");
    // no starting coefficients from a singular system: its zero prior
    // precision, which the factor 1 does not describe, is refused first
    const arma::field<arma::mat> none;
    arma::field<arma::mat> factor(1);
    factor(0) = arma::mat{1.0};
    arma::field<arma::vec> mean(1);
    mean(0) = arma::vec{0.0};
    const arma::vec one{1.0};
    const arma::mat zero(1, 1, arma::fill::zeros);
    EXPECT_ERROR(dpmmuis2ireglamk_(arma::vec(4, arma::fill::ones), arma::mat(4, 1, arma::fill::zeros),
                                   arma::vec{0.0}, mean, zero, none, zero, none, factor,
                                   arma::Col<int>{1}, 1, 1, 1, one, one, one, 1, 1, 2, 30),
                 std::invalid_argument,
                 "dpmmuis2ireglamk_(): A0inv_ (argument 5) must be a prior precision, with a "
                 "positive diagonal; its row 1, column 1 is 0");
}

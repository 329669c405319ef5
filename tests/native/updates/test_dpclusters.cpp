/*
 * Checks the updates of two Dirichlet process mixtures, one on scales and one on locations and
 * scales, against references computed in R. In a sweep the cluster pass turns data and current
 * values into residuals, labels and counts; the value draw then gives each cluster a new value,
 * and eta and alpha follow from the number of clusters. Replay tests run the C++ draws first,
 * reset the same seed and repeat them in R, so the order and kind of random draws matter as much
 * as the formulas. Other tests compare long runs with enumerated partitions, and the alpha
 * ordinate with quadrature or closed forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "checks.h"
#include "close.h"
#include "distributions/distributions.h"
#include "dpreference.h"
#include "expect_error.h"
#include "rsession.h"
#include "updates/dpclusters.h"

namespace {

// Seven observations in three groups and an outlier, alone in its starting
// cluster (mu = 10); rows 3 to 5 share mu = 0 with different variances.
const arma::vec y7 = {-3.1, -2.8, 0.2, 0.4, 0.1, 3.3, 9.0};
const arma::vec m7 = {0.1, -0.1, 0.0, 0.2, -0.2, 0.3, 0.0};
// One row per observation: the mean in the first column, the variance in the second.
const arma::mat theta7 = {{-3, 0.2}, {-3, 0.2}, {0, 1}, {0, 1.5}, {0, 0.7}, {3, 0.5}, {10, 0.1}};

// Holds when the labels run from 1 to K without gaps and counts has the K matching sizes. Labels
// {1, 2, 1} with counts {2, 1} pass; {1, 3, 3} with {1, 0, 2} fail, because label 2 has no member.
// The labels must not be empty, since min() throws on an empty vector.
bool labels_valid(const arma::Col<int>& labels, const arma::vec& counts) {
    const int K = static_cast<int>(counts.n_elem);
    if (labels.min() < 1 || labels.max() != K || arma::accu(counts) != labels.n_elem) return false;
    for (int k = 1; k <= K; ++k)
        if (counts(k - 1) != arma::accu(labels == k) || counts(k - 1) < 1) return false;
    return true;
}

// The setup runs once, before the first test of the suite. Tests call R functions such as
// ref_alpha and ref_sweep_ls without defining them, so a new test that needs them must use this
// fixture.
class DpClusters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dptest::define_reference(); }
};

}  // namespace

// Chained sweeps (cluster pass, cluster values, eta, alpha) of both
// mixtures replayed in R draw by draw. The outlier's starting cluster holds
// it alone, so the first pass empties that cluster and opens a new one.
TEST_F(DpClusters, SweepsReplayInR) {
    using sweep_fn =
        std::function<arma::mat(const arma::mat&, double&, arma::Col<int>&, arma::vec&)>;
    // Prior of alpha. The R replay below repeats these two numbers, and the 7 observations, as
    // literals, so a change here must be made there too.
    const double a0 = 2.0, b0 = 1.5;
    // One sweep of the location and scale mixture. It returns the new values and overwrites alpha,
    // labels and counts, so the caller can feed its results to the next sweep.
    const sweep_fn locscale = [&](const arma::mat& theta, double& alpha, arma::Col<int>& labels,
                                  arma::vec& counts) {
        const arma::vec e = sregdpmuis2igen_(y7, m7, theta, 2.0, 6.0, 4.0, alpha, counts, labels);
        // The value draw writes into its theta argument, so it works on a copy; the input is const
        // and belongs to the caller.
        arma::mat next = theta;
        arma::vec sd, w;
        const arma::mat C = regdpmuis2ilamgen_(e, labels, counts, 2.0, 6.0, 4.0, next, sd, w);
        EXPECT_EQ(C.n_cols, counts.n_elem);
        EXPECT_CLOSE(sd, arma::sqrt(next.col(1)), within::rel(1e-15));
        EXPECT_CLOSE(w % sd, arma::vec(7, arma::fill::ones), within::rel(1e-15));
        // Eta must be drawn from the old alpha, before the line below replaces it; the replay does
        // the same with rbeta(1, alpha + 1, 7).
        const double eta = rndb_(alpha + 1.0, 7);
        // The start value -1 shows that flag 0 really sets the ordinate to 0 and does not just
        // leave it alone.
        double ord = -1;
        alpha = alphadpmgen_(next, C, eta, a0, b0, 0, 0.0, ord);
        EXPECT_EQ(ord, 0.0);
        return next;
    };
    // The same sweep for the scale mixture, where a value is a single number per observation. Here
    // the residuals must equal y - m bit for bit.
    const sweep_fn scale = [&](const arma::mat& lam, double& alpha, arma::Col<int>& labels,
                               arma::vec& counts) {
        const arma::vec e = sregdpgen_(y7, m7, 0.8, lam, 5.0, alpha, counts, labels);
        EXPECT_SAME(e, y7 - m7);
        arma::vec lamobs, r, rinv;
        const arma::rowvec c = regdplamgen_(e, 0.8, labels, counts, 5.0, lamobs, r, rinv);
        EXPECT_EQ(c.n_elem, counts.n_elem);
        EXPECT_CLOSE(r % r, lamobs, within::rel(1e-15));
        EXPECT_CLOSE(rinv % r, arma::vec(7, arma::fill::ones), within::rel(1e-15));
        const double eta = udpmgen_(lamobs, c, alpha);
        double ord = -1;
        alpha = alphadpmgen_(lamobs, c, eta, a0, b0, 0, 0.0, ord);
        EXPECT_EQ(ord, 0.0);
        // Returned as a one-column matrix so that both mixtures fit the same function type and the
        // same loop.
        return arma::mat(lamobs);
    };
    const struct {
        const char* name;
        sweep_fn sweep;
        arma::mat start;
        double alpha;
        // The prior constants inside these R strings mirror those passed in the two lambdas above
        // and must change with them.
        const char* rsweep;  // one(v, alpha): the replayed pass and cluster values
    } cases[] = {
        {"location and scale", locscale, theta7, 1.5, R"(one <- function(v, alpha) {
             s <- ref_sweep_ls(y, m, v, 2, 6, 4, alpha); p <- ref_muis2(y - m, s$labels, 2, 6, 4)
             list(s = s, v = p$theta, K = ncol(p$C)) })"},
        {"scale", scale, arma::vec{2, 2, 1, 1, 1, 0.5, 4}, 1.2, R"(one <- function(v, alpha) {
             s <- ref_sweep_sc(y, m, 0.8, v, 5, alpha); l <- ref_lam(y - m, 0.8, s$labels, 5)
             list(s = s, v = l$lamobs, K = length(l$lam)) })"},
    };
    rtest::assign("y", Rcpp::wrap(y7));
    rtest::assign("m", Rcpp::wrap(m7));
    // The R loop below runs over 1:6, so this number must agree with it.
    const int T = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rtest::eval("set.seed(41)");
        arma::mat v = c.start;
        double alpha = c.alpha;
        arma::field<arma::Col<int>> labs(T);
        arma::field<arma::mat> values(T);
        arma::vec alphas(T);
        for (int t = 0; t < T; ++t) {
            arma::vec counts;
            // Values and alpha carry over from sweep to sweep, so a single draw out of step shows
            // up in the sweeps after it as well.
            v = c.sweep(v, alpha, labs(t), counts);
            ASSERT_TRUE(labels_valid(labs(t), counts)) << "sweep " << t;
            values(t) = v;
            alphas(t) = alpha;
        }
        rtest::assign("v", Rcpp::wrap(c.start));
        rtest::assign("alpha", Rcpp::wrap(c.alpha));
        rtest::eval(c.rsweep);
        // Replays from the same seed and start: pass and values, then eta, then alpha with K taken
        // after the pass. It also counts the clusters opened and emptied.
        rtest::eval(R"(
            set.seed(41); hist <- list(); opened <- emptied <- 0
            for (t in 1:6) {
                o <- one(v, alpha)
                opened <- opened + o$s$opened; emptied <- emptied + o$s$emptied
                eta <- rbeta(1, alpha + 1, 7)
                alpha <- ref_alpha(7, o$K, eta, 2, 1.5)$a
                hist[[t]] <- list(labels = o$s$labels, v = as.matrix(o$v), alpha = alpha)
                v <- o$v
            }
        )");
        // Without these two checks the replay could agree while never reaching the branches that
        // open or empty a cluster.
        EXPECT_GE(rtest::num("opened"), 1.0);
        EXPECT_GE(rtest::num("emptied"), 1.0);
        for (int t = 0; t < T; ++t) {
            SCOPED_TRACE("sweep " + std::to_string(t));
            const std::string h = "hist[[" + std::to_string(t + 1) + "]]$";
            // Labels are discrete and must agree exactly, while values and alpha may differ by
            // rounding.
            EXPECT_SAME(arma::conv_to<arma::vec>::from(labs(t)), rtest::vec(h + "labels"));
            EXPECT_CLOSE(values(t), rtest::mat(h + "v"), within::rel(1e-12));
            EXPECT_NEAR(alphas(t), rtest::num(h + "alpha"), 1e-12 * alphas(t));
        }
    }
}

// Labels with a gap: the member-less label draws from the base measure, and
// members are the observations carrying a label.
TEST_F(DpClusters, ClusterDrawsWithGapsReplayInR) {
    const arma::vec e = {0.5, -1.0, 2.0, 0.3};
    // Label 2 has no member, label 1 holds 0.5 and 0.3, and label 3 holds -1 and 2. Both value
    // draws receive an empty counts vector, so the number of clusters has to come from the largest
    // label, 3.
    const arma::Col<int> labels = {1, 3, 3, 1};
    // One seed covers both draws, so the scale draw must stay ahead of the location and scale
    // draw, as in the R line.
    rtest::eval("set.seed(5)");
    arma::vec lamobs, r, rinv, sd, w;
    const arma::rowvec lam = regdplamgen_(e, 0.7, labels, arma::vec(), 3.0, lamobs, r, rinv);
    arma::mat theta(4, 2, arma::fill::zeros);
    const arma::mat C = regdpmuis2ilamgen_(e, labels, arma::vec(), 1.5, 5.0, 2.0, theta, sd, w);
    rtest::assign("e", Rcpp::wrap(e));
    rtest::eval(
        "set.seed(5); l <- ref_lam(e, 0.7, c(1, 3, 3, 1), 3); p <- ref_muis2(e, c(1, 3, 3, 1), "
        "1.5, 5, 2)");
    ASSERT_EQ(lam.n_elem, 3u);
    EXPECT_CLOSE(lam.t(), rtest::vec("l$lam"), within::rel(1e-13));
    EXPECT_CLOSE(lamobs, rtest::vec("l$lamobs"), within::rel(1e-13));
    EXPECT_CLOSE(C, rtest::mat("p$C"), within::rel(1e-13));
    EXPECT_CLOSE(theta, rtest::mat("p$theta"), within::rel(1e-13));
}

// The partition visited by many sweeps with fixed residuals and alpha has
// the exact posterior found by enumerating the partitions.
TEST_F(DpClusters, PartitionsFollowExactPosterior) {
    const arma::vec e = {-1.4, -1.0, 0.8, 1.7};
    const arma::vec zero(4, arma::fill::zeros);
    const double alpha = 1.0;
    // Keeping one sweep in five leaves 6000 partitions. Thinning weakens the dependence between
    // them, which the chi-square comparison below takes to be absent.
    const int sweeps = 30000, thin = 5;
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "scale mixture" : "location and scale");
        rtest::eval("set.seed(" + std::to_string(77 + kind) + ")");
        arma::mat kept(4, sweeps / thin);
        // lam is both the input of the pass and the output of the value draw, which closes the
        // chain; theta plays that part in the other mixture. All four observations start with
        // equal values.
        arma::vec lam(4, arma::fill::ones), counts, lamobs, r, rinv, sd, w;
        arma::mat theta = arma::join_rows(zero, zero + 1.0);
        arma::Col<int> labels;
        {
            kv::rngscope scope;
            for (int t = 0; t < sweeps; ++t) {
                if (kind == 0) {
                    sregdpgen_(e, zero, 0.5, lam, 4.0, alpha, counts, labels);
                    regdplamgen_(e, 0.5, labels, counts, 4.0, lam, r, rinv);
                } else {
                    sregdpmuis2igen_(e, zero, theta, 1.0, 6.0, 2.0, alpha, counts, labels);
                    regdpmuis2ilamgen_(e, labels, counts, 1.0, 6.0, 2.0, theta, sd, w);
                }
                // Records a failure without ending the run, so later sweeps are still checked.
                if (!labels_valid(labels, counts)) ADD_FAILURE() << "labels after sweep " << t;
                if (t % thin == 0) kept.col(t / thin) = arma::conv_to<arma::vec>::from(labels);
            }
        }
        rtest::assign("kept", Rcpp::wrap(kept));
        rtest::assign("e", Rcpp::wrap(e));
        // Label numbers carry no meaning, so visited and enumerated partitions both go through
        // canon before they are matched. Expected counts are the exact probabilities times the
        // 6000 kept; cells expecting fewer than 5 are pooled into one, as the chi-square
        // approximation is poor for them.
        rtest::eval(
            std::string(R"(
            P <- partitions(4)
            lm <- )") +
            (kind == 0 ? "function(x) lmarg_sc(x, 0.5, 4)" : "function(x) lmarg_ls(x, 1, 6, 2)") +
            R"(
            lp <- part_lpost(P, e, 1, lm); prob <- exp(lp - lse(lp))
            keys <- apply(P, 1, canon)
            obs <- table(factor(apply(kept, 2, canon), levels = keys))
            ex <- prob * ncol(kept)
            small <- ex < 5
            O <- obs[!small]; E <- ex[!small]
            if (any(small)) { O <- c(O, sum(obs[small])); E <- c(E, sum(ex[small])) }
            X2 <- sum((O - E)^2 / E); df <- length(O) - 1
        )");
        // A correct sampler would exceed this quantile for about one seed in a thousand; the seeds
        // are fixed, so the outcome repeats.
        EXPECT_LT(rtest::num("X2"), rtest::num("qchisq(0.999, df)"));
        // At least six cells must remain after pooling, or the comparison would say little.
        EXPECT_GE(rtest::num("df"), 5.0);
    }
}

// alpha given eta and k: the ordinate against the conditional normalised by
// quadrature, the draws against its distribution function, and one uniform
// then one gamma variate per draw.
TEST_F(DpClusters, ConcentrationMatchesQuadrature) {
    const struct {
        double eta, a0, b0;
        int n, k;
    } cases[] = {{0.3, 2.0, 1.0, 50, 4}, {0.9, 0.5, 2.0, 10, 1}, {0.05, 1.0, 0.1, 200, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", k = " + std::to_string(c.k));
        rtest::assign("eta", Rcpp::wrap(c.eta));
        rtest::assign("a0", Rcpp::wrap(c.a0));
        rtest::assign("b0", Rcpp::wrap(c.b0));
        rtest::assign("n", Rcpp::wrap(c.n));
        rtest::assign("k", Rcpp::wrap(c.k));
        // kern is the unnormalised conditional a^(a0 + k - 2) (a + n) exp(-a r), a mixture of
        // gammas with shapes a0 + k and a0 + k - 1. In the first case r = 1 - log(0.3) = 2.204 and
        // mode = 5 / 2.204 = 2.27, so the ordinate is checked near 0.45, 2.27 and 6.81.
        rtest::eval(R"(
            r <- b0 - log(eta)
            kern <- function(a) exp((a0 + k - 2) * log(a) + log(a + n) - a * r)
            Z <- integrate(kern, 0, Inf, rel.tol = 1e-12)$value
            cdf <- function(q) vapply(q, function(x) integrate(kern, 0, x, rel.tol = 1e-10)$value / Z, 0)
            mode <- max((a0 + k - 1) / r, 1e-3); pts <- mode * c(0.2, 1, 3)
        )");
        // Just the sizes carry information: n is the number of rows of y, k the number of columns
        // of C.
        const arma::mat y(c.n, 1, arma::fill::zeros), C(2, c.k, arma::fill::zeros);
        const arma::vec pts = rtest::vec("pts");
        for (double a : pts) {
            double ord = 0;
            // Flag 1 asks for the log ordinate at a; the draws further down pass 0.
            alphadpmgen_(y, C, c.eta, c.a0, c.b0, 1, a, ord);
            rtest::assign("a", Rcpp::wrap(a));
            EXPECT_NEAR(ord, rtest::num("log(kern(a) / Z)"), 1e-7);
        }
        rtest::eval("set.seed(9)");
        // Eta and k stay fixed, so the draws are independent and the Kolmogorov-Smirnov test
        // applies directly.
        arma::vec draws(2000);
        double ord = 0;
        for (double& d : draws)
            d = alphadpmgen_(arma::vec(y), arma::rowvec(c.k), c.eta, c.a0, c.b0, 0, 1.0, ord);
        rtest::assign("draws", Rcpp::wrap(draws));
        EXPECT_GT(rtest::num("ks.test(draws, cdf)$p.value"), 0.001);
        // Reseeding and repeating one draw in R pins which variates are used and in what order,
        // which the distribution test cannot see.
        rtest::eval("set.seed(9); first <- ref_alpha(n, k, eta, a0, b0)$a");
        EXPECT_NEAR(draws(0), rtest::num("first"), 1e-13 * draws(0));
    }
}

// Far from the mass of the conditional the ordinate stays the finite log of
// the gamma mixture instead of the log of two underflowed densities.
TEST_F(DpClusters, ConcentrationOrdinateFiniteInTails) {
    const arma::mat y(30, 1), C(2, 3);
    // With n = 30 and k = 3, r = 1.916, the odds are 3 / (30 r) = 0.052 and p is about 0.05.
    // Subtracting the larger log term before exponentiating keeps the sum from underflowing.
    rtest::eval(R"(
        r <- 1 - log(0.4); odds <- (1 + 3 - 1) / (30 * r); p <- odds / (1 + odds)
        tail_ord <- function(a) {
            l <- c(log(p) + dgamma(a, 4, r, log = TRUE), log1p(-p) + dgamma(a, 3, r, log = TRUE))
            max(l) + log(sum(exp(l - max(l))))
        }
    )");
    // At 1e-300, 900 and 1e5 both gamma densities underflow to 0, so a log taken after adding them
    // would be -inf.
    for (double a : {1e-300, 1e-12, 2.0, 900.0, 1e5}) {
        double ord = 0;
        alphadpmgen_(y, C, 0.4, 1.0, 1.0, 1, a, ord);
        rtest::assign("a", Rcpp::wrap(a));
        EXPECT_TRUE(std::isfinite(ord)) << a;
        EXPECT_NEAR(ord, rtest::num("tail_ord(a)"), 1e-9 * std::max(1.0, std::abs(ord))) << a;
    }
}

// A concentration prior of sd 1e-30 to 1e-100 about 0.3: its shape a0 and
// rate b0 swallow k and -log eta, so both components of the conditional are
// the prior itself, and at an alphastar one spacing of doubles off 0.3 (1e14
// sd's and more) the ordinate must be that prior's log density exactly,
// though it is -1e28 and beyond (log pi inside it would be lost).
TEST_F(DpClusters, ConcentrationOrdinateOfATightPrior) {
    const arma::mat y(60, 1), C(2, 4);
    for (double sd : {1e-30, 1e-50, 1e-100}) {
        // A gamma with this shape and rate has mean a0 / b0 = 0.3 and standard deviation sqrt(a0)
        // / b0 = sd. For sd = 1e-30 the shape is 9e58, so adding k = 4 leaves it unchanged.
        const double a0 = 0.09 / (sd * sd), b0 = 0.3 / (sd * sd);
        for (double a : {0.3, std::nextafter(0.3, 1.0), std::nextafter(0.3, 0.0)}) {
            double ord = 0;
            alphadpmgen_(y, C, 0.4, a0, b0, 1, a, ord);
            EXPECT_EQ(ord, pdfg1_(a, a0, b0)) << sd << " " << a;
        }
    }
}

// An observation whose every weight underflows opens a cluster of its own;
// a shared starting value gives one starting cluster.
TEST_F(DpClusters, UnderflowOpensCluster) {
    const arma::vec y = {0.1, 1e100, -0.2}, m(3, arma::fill::zeros);
    rtest::eval("set.seed(3)");
    arma::vec counts;
    arma::Col<int> labels;
    sregdpmuis2igen_(y, m, arma::mat{{0, 1}, {0, 1}, {0, 1}}, 1.0, 5.0, 3.0, 1.0, counts, labels);
    EXPECT_TRUE(labels_valid(labels, counts));
    // Labels start at 1, hence the - 1; index 1 is the observation at 1e100, which must be alone
    // in its cluster.
    EXPECT_EQ(counts(labels(1) - 1), 1.0);
    sregdpgen_(y, m, 1.0, arma::vec(3, arma::fill::ones), 4.0, 1.0, counts, labels);
    EXPECT_TRUE(labels_valid(labels, counts));
    EXPECT_EQ(counts(labels(1) - 1), 1.0);
}

TEST_F(DpClusters, Errors) {
    const arma::vec y3(3, arma::fill::zeros), y2(2, arma::fill::zeros);
    arma::vec c, sd, w, a, b;
    arma::Col<int> l;
    // One column instead of two, for the last check: the draw needs a second column for the
    // variances and fails on the index.
    arma::mat th(3, 1, arma::fill::zeros);
    const arma::vec nanlam = {1, arma::datum::nan, 2};
    EXPECT_ERROR(sregdpgen_(y3, y2, 1, y3 + 1, 4, 1, c, l), std::exception,
                 "subtraction: incompatible matrix dimensions: 3x1 and 2x1");
    EXPECT_ERROR(sregdpmuis2igen_(y3, y2, arma::mat(3, 2), 1, 4, 1, 1, c, l), std::exception,
                 "subtraction: incompatible matrix dimensions: 3x1 and 2x1");
    // NaN among the starting values is refused when the distinct values are sought, before a label
    // is assigned.
    EXPECT_ERROR(sregdpgen_(y3, y3, 1, nanlam, 4, 1, c, l), std::exception, "unique(): detected NaN");
    EXPECT_ERROR(sregdpmuis2igen_(y3, y3, arma::join_rows(nanlam, y3), 1, 4, 1, 1, c, l), std::exception,
                 "unique(): detected NaN");
    // Without labels there is no largest one to give the number of clusters, hence the message
    // from max().
    EXPECT_ERROR(regdplamgen_(arma::vec(), 1, arma::Col<int>(), c, 4, a, b, sd), std::exception,
                 "max(): object has no elements");
    EXPECT_ERROR(regdpmuis2ilamgen_(arma::vec(), arma::Col<int>(), c, 1, 4, 1, th, sd, w), std::exception,
                 "max(): object has no elements");
    EXPECT_ERROR(regdpmuis2ilamgen_(y3, {1, 1, 1}, c, 1, 4, 1, th, sd, w), std::exception,
                 "Mat::col(): index out of bounds");
}

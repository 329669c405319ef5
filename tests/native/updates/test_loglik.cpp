#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "fixtures.h"
#include "rdata/nse.h"
#include "updates/updates.h"

using utest::inf;
using rtest::put;

namespace {

// Six observations, an intercept and one covariate.
struct Data {
    arma::vec y{1.3, -0.2, 2.8, 0.4, 1.9, -1.1};
    arma::vec yb{1, 0, 1, 0, 1, 1};
    arma::vec counts{0, 3, 1, 7, 2, 0};
    arma::mat X{{1, 0.2}, {1, -1.5}, {1, 1.8}, {1, 0.0}, {1, 0.9}, {1, -0.7}};
    arma::vec beta{0.5, 0.8};
    arma::vec o{0.1, -0.3, 0.0, 0.5, 0.2, -0.1};

    // m belongs to X and beta as set here; its first entry is 0.5 + 0.8 * 0.2 = 0.66. A test with
    // another design or coefficient vector has to supply its own predictor in R, as mf does below.
    Data() {
        put("y", y);
        put("yb", yb);
        put("cnt", counts);
        put("X", X);
        put("beta", beta);
        put("o", o);
        rtest::eval("m <- drop(X %*% beta)");
    }
};

// The tolerance is relative above 1 in size and absolute below: a reference of -250 allows 2.5e-8,
// one of 0.01 allows 1e-10.
void expect_rel(double got, const std::string& want, double tol = 1e-10) {
    const double w = rtest::num(want);
    EXPECT_NEAR(got, w, tol * std::max(1.0, std::abs(w))) << want;
}

}  // namespace

TEST(LogLik, GaussianAndStudentMatchRDensities) {
    const Data d;
    const arma::vec v{0.5, 1.0, 2.0, 0.3, 1.5, 0.8};
    put("v", v);
    expect_rel(likreg_(d.y, d.X, d.beta, 0.7), "sum(dnorm(y, m, sqrt(0.7), log = TRUE))");
    // likreg1_ takes a precision where likreg_ takes a variance, hence 1 / sqrt(2.5).
    expect_rel(likreg1_(d.y, d.X, d.beta, 2.5), "sum(dnorm(y, m, 1 / sqrt(2.5), log = TRUE))");
    expect_rel(likregv_(d.y, d.X, d.beta, v), "sum(dnorm(y, m, sqrt(v), log = TRUE))");
    // dt is the density of the standardised residual; subtracting log(sqrt(0.7)) per observation
    // turns it into the density of y.
    expect_rel(likregt_(d.y, d.X, d.beta, 0.7, 4.5),
               "sum(dt((y - m) / sqrt(0.7), 4.5, log = TRUE) - log(sqrt(0.7)))");
    expect_rel(likregtv_(d.y, d.X, d.beta, v, 3.0),
               "sum(dt((y - m) / sqrt(v), 3, log = TRUE) - log(sqrt(v)))");

    // two samples: observations 0-3 with one variance, 4-5 with another
    const arma::vec y1 = d.y.head(4), y2 = d.y.tail(2);
    // The rows are split like the responses, so R can keep the full y and m and vary only the
    // variance: 0.7 four times, then 1.9 twice.
    const arma::mat X1 = d.X.head_rows(4), X2 = d.X.tail_rows(2);
    expect_rel(likreg_(y1, y2, X1, X2, d.beta, 0.7, 1.9),
               "sum(dnorm(y, m, sqrt(rep(c(0.7, 1.9), c(4, 2))), log = TRUE))");
    const std::string t2 =
        "s <- sqrt(rep(c(0.7, 1.9), c(4, 2))); sum(dt((y - m) / s, 6, log = TRUE) - log(s))";
    expect_rel(likregt_(y1, y2, X1, X2, d.beta, 0.7, 1.9, 6.0), t2);

    // no observations: an empty sum
    const arma::vec none;
    const arma::mat X0(0, 2);
    EXPECT_EQ(likreg_(none, X0, d.beta, 0.7), 0.0);
    EXPECT_EQ(likreg1_(none, X0, d.beta, 0.7), 0.0);
    EXPECT_EQ(likregt_(none, X0, d.beta, 0.7, 3.0), 0.0);
}

TEST(LogLik, BinaryLinksMatchRIncludingFarPredictors) {
    const Data d;
    expect_rel(likbinprob_(d.yb, d.X, d.beta), "sum(dbinom(yb, 1, pnorm(m), log = TRUE))");
    expect_rel(likbinregt_(d.yb, d.X, d.beta, 3.5), "sum(dbinom(yb, 1, pt(m, 3.5), log = TRUE))");
    expect_rel(likbinprobl_(d.yb, d.X, d.beta), "sum(dbinom(yb, 1, plogis(m), log = TRUE))");

    // predictors far on the side opposite to the response, where 1 - P rounds
    // to 0, P underflows, or exp(m) overflows: every term stays finite
    const arma::vec yf{0, 1, 0, 1, 1, 0};
    const arma::mat Xf{{1, 12.0}, {1, -40.0}, {1, 45.0}, {1, -900.0}, {1, 0.3}, {1, 800.0}};
    const arma::vec bf{0.0, 1.0};
    put("yf", yf);
    // log.p = TRUE keeps the reference finite where log(pnorm(-40)) would be log 0. The lower tail
    // serves yf = 1, the upper tail yf = 0.
    rtest::eval(
        "mf <- c(12, -40, 45, -900, 0.3, 800);"
        "tails <- function(p) sum(ifelse(yf == 1, p(mf, lower.tail = TRUE, log.p = TRUE),"
        "                                p(mf, lower.tail = FALSE, log.p = TRUE)))");
    const double probit = likbinprob_(yf, Xf, bf);
    const double tlink = likbinregt_(yf, Xf, bf, 5.0);
    const double logit = likbinprobl_(yf, Xf, bf);
    EXPECT_TRUE(std::isfinite(probit) && std::isfinite(tlink) && std::isfinite(logit));
    expect_rel(probit, "tails(pnorm)");
    expect_rel(tlink, "tails(function(q, ...) pt(q, 5, ...))");
    expect_rel(logit, "tails(plogis)");
    // a far predictor on the response's own side contributes 0
    const arma::mat Xs{{1, 50.0}, {1, -50.0}};
    // Each logit term is -log(1 + exp(-50)), about -1.9e-22, hence a tiny bound; Phi(50) rounds to
    // 1, so the probit sum is exactly 0.
    EXPECT_NEAR(likbinprobl_(arma::vec{1, 0}, Xs, bf), 0.0, 1e-21);
    EXPECT_EQ(likbinprob_(arma::vec{1, 0}, Xs, bf), 0.0);

    // a response outside {0, 1} enters the formula as given
    const arma::mat Xo{{1, -1.0}};
    // y P + (1 - y)(1 - P) is 0.5 at y = 0.5 whatever P is, while the logit form y m - log(1 +
    // exp(m)) still depends on m.
    EXPECT_NEAR(likbinprob_(arma::vec{0.5}, Xo, bf), std::log(0.5), 1e-15);
    EXPECT_NEAR(likbinprobl_(arma::vec{0.5}, Xo, bf),
                std::log(std::exp(-0.5) / (1 + std::exp(-1.0))), 1e-15);
    EXPECT_TRUE(std::isnan(likbinprob_(arma::vec{2.0}, Xo, bf)));  // 3 Phi(-1) - 1 < 0
    EXPECT_EQ(likbinprob_(arma::vec{1.0}, arma::mat{{1, -inf}}, bf), -inf);
}

TEST(LogLik, PoissonMatchesR) {
    const Data d;
    const double full = likpoiss_(d.counts, d.X, d.o, d.beta);
    expect_rel(full, "sum(dpois(cnt, exp(m + o), log = TRUE))");
    // likpoissnc_ leaves out the factorials, here log 3! + log 7! + log 2!, about 11.01; the
    // counts 0 and 1 add nothing.
    expect_rel(likpoissnc_(d.counts, d.X, d.o, d.beta) - full, "sum(lgamma(cnt + 1))");
    // with the constant formed once, the same value bit for bit
    EXPECT_EQ(kv::likpoiss(d.counts, d.X, d.o, d.beta, kv::lfactsum(d.counts)), full);
    const arma::vec binary{0, 1, 1, 0, 0, 1};
    EXPECT_NEAR(likpoiss_(binary, d.X, d.o, d.beta), likpoissnc_(binary, d.X, d.o, d.beta), 1e-13);
}

TEST(LogLik, SkewNormalMatchesR) {
    const Data d;
    const arma::vec theta{0.5, 0.8, -1.4, 77.0};  // beta, delta, one ignored element
    const std::string sn =
        "sn <- function(y, m, delta, s2) { e <- y - m; w <- s2 + delta^2;"
        "  sum(log(2) + dnorm(e, 0, sqrt(w), log = TRUE) +"
        "      pnorm(delta * e / (sqrt(s2) * sqrt(w)), log.p = TRUE)) }";
    // The variance of y is not needed here, only w = s2 + delta^2, the squared scale of the
    // Gaussian factor. At delta = 0 the pnorm factor is 1/2 and cancels the log(2), which the
    // Gaussian comparison below relies on.
    rtest::eval(sn);
    expect_rel(likregsn_(d.y, d.X, theta, 0.6), "sn(y, m, -1.4, 0.6)");
    // delta = 0 is the Gaussian likelihood with variance s2
    EXPECT_NEAR(likregsn_(d.y, d.X, arma::vec{0.5, 0.8, 0.0}, 0.6), likreg_(d.y, d.X, d.beta, 0.6),
                1e-12);
    // a residual far against the skew: log Phi of about -60 stays finite
    const arma::vec yfar = d.y + arma::vec{0, 0, 0, 0, 0, 9.0};
    put("yfar", yfar);
    const double far = likregsn_(yfar, d.X, arma::vec{0.5, 0.8, -30.0}, 0.05);
    EXPECT_TRUE(std::isfinite(far));
    expect_rel(far, "sn(yfar, m, -30, 0.05)");
}

TEST(LogLik, SizeErrors) {
    const Data d;
    const arma::vec b3{1, 2, 3}, y5 = d.y.head(5);
    const std::string mult = "matrix multiplication: incompatible matrix dimensions: 6x2 and 3x1";
    const std::string sub = "subtraction: incompatible matrix dimensions: 5x1 and 6x1";
    const std::string elem =
        "element-wise multiplication: incompatible matrix dimensions: 6x1 and 5x1";
    EXPECT_ERROR(likreg_(d.y, d.X, b3, 1.0), std::logic_error, mult);
    EXPECT_ERROR(likbinprob_(d.yb, d.X, b3), std::logic_error, mult);
    EXPECT_ERROR(likpoiss_(d.counts, d.X, d.o, b3), std::logic_error, mult);
    EXPECT_ERROR(likreg_(y5, d.X, d.beta, 1.0), std::logic_error, sub);
    EXPECT_ERROR(likregt_(y5, d.X, d.beta, 1.0, 3.0), std::logic_error, sub);
    EXPECT_ERROR(likregsn_(y5, d.X, arma::vec{1, 2, 3}, 1.0), std::logic_error, sub);
    // The binary likelihoods first meet the response in an element-wise product, not in a
    // subtraction, so the same short y5 gives a different message.
    EXPECT_ERROR(likbinprob_(y5, d.X, d.beta), std::logic_error, elem);
    EXPECT_ERROR(likbinregt_(y5, d.X, d.beta, 3.0), std::logic_error, elem);
    EXPECT_ERROR(likbinprobl_(y5, d.X, d.beta), std::logic_error, elem);
    EXPECT_ERROR(likpoissnc_(y5, d.X, d.o, d.beta), std::logic_error,
                 "element-wise multiplication: incompatible matrix dimensions: 5x1 and 6x1");
    EXPECT_ERROR(likpoiss_(d.counts, d.X, y5, d.beta), std::logic_error,
                 "addition: incompatible matrix dimensions: 6x1 and 5x1");
    EXPECT_ERROR(likregsn_(d.y, d.X, d.beta, 1.0), std::out_of_range,
                 "Mat::operator(): index out of bounds");
    // A design without columns leaves no coefficients to take from theta, and that empty range is
    // rejected although theta still has an element for delta.
    EXPECT_ERROR(likregsn_(d.y, arma::mat(6, 0), arma::vec{1.0}, 1.0), std::out_of_range,
                 "Col::rows(): indices out of bounds or incorrectly used");
}

// The largest Gaussian likelihood of y on X against R's least-squares fit
// (lm's residual sum of squares), on designs whose columns lie on ranges
// from 1 to 1e9 and responses from 1e-100 to 1e74; the same scaled, with
// the rows reordered, and where no finite bound holds.
TEST(LogLik, LargestGaussianLikelihoodIsThatOfLeastSquares) {
    rtest::eval(
        "set.seed(5); bound <- function(y, X) { n <- length(y);"
        "  -n / 2 * (log(2 * pi * deviance(lm(y ~ 0 + X)) / n) + 1) };"
        "tp <- function(n) { x <- rnorm(n); w <- runif(n); v <- runif(n);"
        "  list(X = cbind(1, x, w, w^2, w^3, pmax(w - 0.5, 0)^3, v, v^2),"
        "       y = 1 - 0.5 * x + sin(2 * pi * w) + (v - 0.5)^2 + rnorm(n, sd = 0.3)) };"
        "wide <- function(n) { z1 <- runif(n, 0, 500); z2 <- runif(n, -2e4, 2e4);"
        "  list(X = cbind(1, z1, z1^2, z2, z2^2, z1 * z2),"
        "       y = 1e74 * (1 + sin(z1 / 80) + (z2 / 2e4)^2 + rnorm(n, sd = 0.3))) };"
        "cases <- list(tp(60), wide(60), within(tp(60), y <- 1e-100 * y), tp(9), tp(1e4),"
        "              wide(5000))");
    const int cases = static_cast<int>(rtest::num("length(cases)"));
    for (int c = 1; c <= cases; ++c) {
        const std::string at = "cases[[" + std::to_string(c) + "]]";
        const arma::vec y = rtest::vec(at + "$y");
        const arma::mat X = rtest::mat(at + "$X");
        const double b = kv::regloglikmax(y, X), want = rtest::num("with(" + at + ", bound(y, X))");
        // the rounding allowance, which grows with n k, only raises the bound
        EXPECT_NEAR(b, want, 1e-7 * std::abs(want)) << at;
        EXPECT_GE(b, want - 1e-12 * std::abs(want)) << at;
        // scale-free: y by 1e-30, every column by its own factor
        const double n = static_cast<double>(y.n_elem);
        const arma::rowvec d = arma::exp10(arma::linspace<arma::rowvec>(-6, 9, X.n_cols));
        EXPECT_NEAR(kv::regloglikmax(1e-30 * y, X.each_row() % d), b + 30.0 * n * std::log(10.0),
                    1e-9 * std::abs(b))
            << at;
        // the rows in reverse order
        EXPECT_NEAR(kv::regloglikmax(arma::flipud(y), arma::flipud(X)), b, 1e-11 * std::abs(b))
            << at;
    }

    // no bound: n <= k, a design of deficient rank (a zero, a repeated and a
    // nearly repeated column), and residuals that cannot be told from 0
    rtest::eval("d <- tp(60); X <- d$X; y <- d$y; b <- seq_len(ncol(X)) / 3");
    const arma::mat X = rtest::mat("X");
    const arma::vec y = rtest::vec("y");
    arma::mat zero = X, twice = arma::join_rows(X, X.col(1)),
              near = arma::join_rows(X, X.col(1) * (1.0 + 1e-13));
    zero.col(3).zeros();
    const arma::vec fit = rtest::vec("X %*% b"), tiny = fit + 1e-14 * rtest::vec("rnorm(60)");
    const struct {
        arma::vec y;
        arma::mat X;
        const char* what;
    } none[] = {{y.head(8), X.head_rows(8), "n = k"},      {y.head(5), X.head_rows(5), "n < k"},
                {y, zero, "zero column"},                  {y, twice, "repeated column"},
                {y, near, "nearly repeated column"},       {fit, X, "exact fit"},
                {1e74 * fit, X, "exact fit at 1e74"},      {tiny, X, "residual 1e-14"},
                {arma::vec(60, arma::fill::zeros), X, "y = 0"}};
    for (const auto& cs : none) EXPECT_EQ(kv::regloglikmax(cs.y, cs.X), inf) << cs.what;
    // with no bound nothing is flagged; at the bound itself the estimate
    // stands, a step above it is flagged
    EXPECT_EQ(kv::boundednse(1e300, kv::regloglikmax(fit, X), 0.25), 0.25);
    const double b = kv::regloglikmax(y, X);
    EXPECT_EQ(kv::boundednse(b, b, 0.25), 0.25);
    EXPECT_EQ(kv::boundednse(std::nextafter(b, inf), b, 0.25), inf);
}

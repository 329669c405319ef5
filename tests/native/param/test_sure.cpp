/*
 * Checks two entry points of a Gibbs sampler for regression equations with correlated errors:
 * gausssure_ takes one row per observation, gausssure1_ takes the stacked form. The C++ code draws
 * from R's generator, so with equal seeds an R version of the sampler must reproduce it number by
 * number. Where draws cannot coincide, long runs are compared with bayesm and MCMCpack within
 * simulation error. Data pass between the two languages through R variables, so fixtures and put()
 * calls must come before the R code that reads them. The last tests fix the progress output and
 * the rejected observation counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "../updates/fixtures.h"
#include "close.h"
#include "distributions/distributions.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "toolkit/toolkit.h"
#include "replay.h"
#include "surefixture.h"
#include "values.h"

using stest::Sur;
using rtest::put;

namespace {
using kvtest::one;
}  // namespace

namespace {

// The sampler written out in R from dense Kronecker forms, with the
// Wishart draw by the Bartlett decomposition, and its ordinates.
void define_replay() {
    // The order of random numbers is part of this reference: the starting W takes the prior
    // Wishart draw, then each sweep takes K normals for beta followed by one Wishart draw, whose
    // row i uses its i - 1 normals before its chi-square. Changing that order breaks the
    // draw-by-draw match. vechr packs the lower triangle by rows and xpndr undoes it, with 6
    // values giving (sqrt(49) - 1) / 2 = 3 rows. The ordinates are taken at the medians of beta
    // and W, and pdfom subtracts the maximum before exponentiating so that the average cannot
    // underflow to zero.
    rtest::eval(
        "bartlett <- function(nu, R) { p <- nrow(R); T <- matrix(0, p, p);"
        "  for (i in 1:p) { if (i > 1) for (j in 1:(i - 1)) T[i, j] <- rnorm(1);"
        "    T[i, i] <- sqrt(rchisq(1, nu - i + 1)) };"
        "  U <- chol((R + t(R)) / 2); t(U) %*% (T %*% t(T)) %*% U };"
        "vechr <- function(A) unlist(lapply(seq_len(nrow(A)), function(i) A[i, 1:i]));"
        "xpndr <- function(v) { p <- (sqrt(8 * length(v) + 1) - 1) / 2; A <- matrix(0, p, p);"
        "  k <- 0; for (i in 1:p) for (j in 1:i) { k <- k + 1; A[i, j] <- v[k]; A[j, i] <- v[k] };"
        "  A };"
        "lwish <- function(W, Ri, nu) { p <- nrow(W);"
        "  nu / 2 * determinant(Ri)$modulus - nu * p / 2 * log(2) - p * (p - 1) / 4 * log(pi) -"
        "  sum(lgamma(nu / 2 + (1 - 1:p) / 2)) + (nu - p - 1) / 2 * determinant(W)$modulus -"
        "  sum(diag(W %*% Ri)) / 2 };"
        "lmvn <- function(x, m, P) 0.5 * determinant(P)$modulus - length(x) / 2 * log(2 * pi) -"
        "  0.5 * c(t(x - m) %*% P %*% (x - m));"
        "postbeta <- function(W, ys, Xs, n, B0i, c0) { IW <- kronecker(diag(n), W);"
        "  P <- B0i + t(Xs) %*% IW %*% Xs; list(P = P, b = solve(P, c0 + t(Xs) %*% IW %*% ys)) };"
        "suregibbs <- function(ys, Xs, n, b0, B0, nu0, Om0, burn, m) {"
        "  d <- length(ys) / n; K <- ncol(Xs); B0i <- solve(B0); c0 <- B0i %*% b0;"
        "  R0 <- solve((nu0 - d - 1) * Om0); R0i <- solve(R0); W <- bartlett(nu0, R0);"
        "  bm <- matrix(0, K, m); om <- Wm <- Sm <- matrix(0, d * (d + 1) / 2, m);"
        "  for (j in -burn:(m - 1)) { pb <- postbeta(W, ys, Xs, n, B0i, c0); B1 <- solve(pb$P);"
        "    beta <- pb$b + t(chol((B1 + t(B1)) / 2)) %*% rnorm(K);"
        "    E <- matrix(ys - Xs %*% beta, d); S <- E %*% t(E);"
        "    W <- bartlett(n + nu0, solve(R0i + S));"
        "    if (j >= 0) { bm[, j + 1] <- beta; Wm[, j + 1] <- vechr(W);"
        "      om[, j + 1] <- vechr(solve(W)); Sm[, j + 1] <- vechr(S) } };"
        "  bs <- apply(bm, 1, median); Ws <- xpndr(apply(Wm, 1, median)); Oms <- solve(Ws);"
        "  g <- apply(Sm, 2, function(s) lwish(Ws, R0i + xpndr(s), n + nu0));"
        "  pdfom <- max(g) + log(mean(exp(g - max(g))));"
        "  pb <- postbeta(Ws, ys, Xs, n, B0i, c0); pdfb <- lmvn(bs, pb$b, pb$P);"
        "  E <- matrix(ys - Xs %*% bs, d); Oi <- solve(Oms);"
        "  loglik <- -n * d / 2 * log(2 * pi) - n / 2 * determinant(Oms)$modulus -"
        "    0.5 * sum(E * (Oi %*% E));"
        "  pbeta <- lmvn(bs, b0, B0i); pom <- lwish(Ws, R0i, nu0);"
        "  list(betam = bm, omegam = om, R0 = R0, loglik = loglik, priorbeta = pbeta,"
        "       priorom = pom, pdfb = pdfb, pdfom = pdfom,"
        "       logmarg = (pbeta + pom + loglik) - (pdfom + pdfb)) }");
}

// Returns only the printed text. The result of run is dropped, so callers assign the sampler's
// result to a variable captured by reference.
std::string captured(const std::function<void()>& run) {
    std::string out;
    quietly(run, &out);
    return out;
}

// The search resumes one character after the last hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int count(const std::string& s, const std::string& what) {
    int c = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++c;
    return c;
}

}  // namespace

TEST(SureSampler, ReplaysDrawByDrawAndOrdinatesInR) {
    define_replay();
    // Y, X and k hold R expressions that are pasted into the setup code, not data.
    struct Case {
        const char* name;
        int n, d;
        std::string Y, X, k;
    };
    // The object is not read again in C++, but the case expressions need Y, Xr and kk to exist in
    // R, and nothing else in this test creates them.
    const Sur s(25, 9);
    const Case cases[] = {
        {"three equations", 25, 3, "Y", "Xr", "kk"},
        {"one equation", 25, 1, "Y[, 1, drop = FALSE]", "Xr[, 1:2]", "2"},
    };
    for (const Case& c : cases) {
        // Om0c has 1.5 on the diagonal (1.5 + 0.2 - 0.2) and 0.2 elsewhere, and shrinks to the
        // single value 1.5 for one equation. That works because drop = FALSE keeps Yc a matrix, so
        // ncol(Yc) is 1 and not NULL. The variances in B0c run from 1e-4 to 100, so that tight and
        // loose priors both enter the update.
        rtest::eval("Yc <- " + c.Y + "; Xc <- " + c.X + "; kc <- " + c.k +
                    "; dc <- ncol(Yc); Kc <- sum(kc); b0c <- seq(-1, 1, length.out = Kc);"
                    "B0c <- diag(c(100, 1e-4, 10, 10, 10, 10)[1:Kc], Kc);"
                    "Om0c <- diag(dc) * 1.5 + 0.2 - 0.2 * diag(dc)");
        const arma::mat Y = rtest::mat("Yc"), X = rtest::mat("Xc"), B0 = rtest::mat("B0c"),
                        Om0 = rtest::mat("Om0c");
        const arma::Col<int> k = arma::conv_to<arma::Col<int>>::from(rtest::vec("kc"));
        const arma::vec b0 = rtest::vec("b0c");
        std::string out;
        veksure r;
        out = captured([&] { r = seeded(17, [&] { return gausssure_(Y, X, k, b0, B0, 7.0, Om0, 4, 30); }); });
        EXPECT_TRUE(out.empty()) << c.name;
        // Stacks the data by observation: equation j of observation i goes to row (i - 1) * dc +
        // j, so with three equations the second observation starts at row 4. Equation j fills only
        // its own columns, cs[j] + 1 to cs[j + 1], and the rest stay zero. The seed is set last,
        // immediately before the reference starts drawing.
        rtest::eval(
            "ysc <- c(t(Yc)); cs <- c(0, cumsum(kc)); Xsc <- matrix(0, 25 * dc, Kc);"
            "for (i in 1:25) for (j in 1:dc) { cols <- (cs[j] + 1):cs[j + 1];"
            "  Xsc[(i - 1) * dc + j, cols] <- Xc[i, cols] };"
            "set.seed(17); ref <- suregibbs(ysc, Xsc, 25, b0c, B0c, 7, Om0c, 4, 30)");
        EXPECT_CLOSE(r.betam, rtest::mat("ref$betam"), within::ofwant(1e-8)) << c.name;
        EXPECT_CLOSE(r.omegam, rtest::mat("ref$omegam"), within::ofwant(1e-8)) << c.name;
        EXPECT_CLOSE(r.R0, rtest::mat("ref$R0"), within::ofwant(1e-12)) << c.name;
        for (const auto& [name, got] :
             {std::pair<const char*, double>{"loglik", r.loglik}, {"priorbeta", r.priorbeta},
              {"priorom", r.priorom}, {"pdfb", r.pdfb}, {"pdfom", r.pdfom},
              {"logmarg", r.logmarg}}) {
            const double want = rtest::num(std::string("ref$") + name);
            // The tolerance is absolute for values up to 1 in size and relative beyond that: a
            // value of -200 may differ by 2e-6.
            EXPECT_NEAR(got, want, 1e-8 * std::max(1.0, std::abs(want))) << c.name << " " << name;
        }
        // Exact equality holds only if the sampler adds the terms in this grouping, because
        // floating-point sums depend on their order.
        EXPECT_EQ(r.logmarg, (r.priorbeta + r.priorom + r.loglik) - (r.pdfom + r.pdfb));
        // The R reference computes no standard error, so only its range is checked here.
        EXPECT_TRUE(std::isfinite(r.nse) && r.nse >= 0) << c.name;
        EXPECT_EQ(r.omegam.n_rows, static_cast<arma::uword>(c.d * (c.d + 1) / 2));
        EXPECT_TRUE(r.mat3.is_empty() && r.mat6.is_empty());

        // the stacked entry point gives the same draws and ordinates
        const arma::vec ys = vecr_(Y);
        const arma::mat Xs = suremat_(X, k);
        const veksure r1 = seeded(17, [&] {
            return gausssure1_(ys, 25, Xs, static_cast<int>(b0.n_elem), b0, B0, 7.0, Om0, 4, 30);
        });
        // Both entries start from seed 17, so the comparison is exact and one additional or
        // missing random number in either would fail it.
        EXPECT_SAME(r1.betam, r.betam) << c.name;
        EXPECT_SAME(r1.omegam, r.omegam) << c.name;
        EXPECT_EQ(r1.logmarg, r.logmarg) << c.name;
        EXPECT_EQ(r1.nse, r.nse) << c.name;
        // Only the unstacked entry reports R0; its value was compared with R above.
        EXPECT_TRUE(r1.R0.is_empty()) << c.name;
    }
}

TEST(SureSampler, PosteriorMeansAgreeWithBayesm) {
    const Sur s(150, 21);
    const double nu0 = 8.0;
    const arma::mat Om0 = arma::eye(3, 3) * 1.2;
    const int m = 3000;
    veksure r;
    // 200 burn-in and 3000 kept sweeps match the 3200 bayesm draws below, of which rows 201 to
    // 3200 are used. The captured progress text is discarded.
    captured([&] { r = seeded(4, [&] { return gausssure_(s.Y, s.X, s.k, s.b0, s.B0, nu0, Om0, 200, m); }); });
    put("bm", r.betam);
    put("om", r.omegam);
    // rsurGibbs reads its Wishart scale V by name from the calling
    // environments once Prior$V is given, so V is also set globally
    rtest::eval(
        "set.seed(5); cs <- c(0, cumsum(kk)); V <- (8 - 3 - 1) * diag(3) * 1.2;"
        "rd <- lapply(1:3, function(j) list(y = Y[, j], X = Xr[, (cs[j] + 1):cs[j + 1], drop = FALSE]));"
        "invisible(capture.output(fb <- bayesm::rsurGibbs(Data = list(regdata = rd), Prior = list(betabar = b0,"
        "  A = solve(B0), nu = 8, V = V),"
        "  Mcmc = list(R = 3200, nprint = 0)))); rm(V);"
        "keep <- 201:3200; bb <- fb$betadraw[keep, ]; sb <- fb$Sigmadraw[keep, c(1, 2, 5, 3, 6, 9)];"
        "mcse <- function(a, b) sqrt(apply(a, 2, var) / coda::effectiveSize(a) +"
        "  apply(b, 2, var) / coda::effectiveSize(b));"
        "zb <- abs(rowMeans(bm) - colMeans(bb)) / mcse(t(bm), bb);"
        "zo <- abs(rowMeans(om) - colMeans(sb)) / mcse(t(om), sb)");
    // Each z divides the difference of two posterior means by their joint Monte Carlo error, with
    // effective sample sizes allowing for autocorrelation. The priors must agree for this to hold:
    // V = (8 - 3 - 1) * 1.2 = 4.8 on the diagonal gives Sigma the prior mean Om0, and A is a
    // precision, hence solve(B0).
    EXPECT_LT(rtest::num("max(zb)"), 4.0) << rtest::vec("c(zb, zo)").t();
    // bayesm stores Sigma as nine values by column. Columns 1, 2, 5, 3, 6, 9 pick the lower
    // triangle row by row, the order of the rows of omegam.
    EXPECT_LT(rtest::num("max(zo)"), 4.0);
    // and both are near the truth the data were drawn from
    EXPECT_LT(rtest::num("max(abs(rowMeans(bm) - beta) / apply(bm, 1, sd))"), 4.0);
}

TEST(SureSampler, OneEquationMarginalLikelihoodAgreesWithChib) {
    const Sur s(120, 13);
    const arma::mat Y = s.Y.col(1);
    const arma::mat X = s.X.cols(2, 3);
    const arma::vec b0{0.0, 1.0};
    const arma::mat B0 = arma::diagmat(arma::vec{10.0, 10.0});
    const double nu0 = 6.0, om0 = 1.5;
    veksure r;
    captured([&] {
        r = seeded(8, [&] {
            return gausssure_(Y, X, arma::Col<int>{2}, b0, B0, nu0, one(om0), 500, 5000);
        });
    });
    // The same prior in MCMCregress terms: its B0 is a precision, so variance 10 becomes 1/10, and
    // d0 = (6 - 2) * 1.5 = 6 gives the error variance a prior mean of 6 / (6 - 2) = 1.5, equal to
    // om0.
    const double chib = rtest::num(
        "set.seed(9); d1 <- data.frame(y = Y[, 2], x1 = Xr[, 3], x2 = Xr[, 4]);"
        "fc <- MCMCpack::MCMCregress(y ~ x1 + x2 - 1, data = d1, b0 = c(0, 1), B0 = diag(2) / 10,"
        "  c0 = 6, d0 = (6 - 2) * 1.5, burnin = 1000, mcmc = 10000, verbose = 0,"
        "  marginal.likelihood = 'Chib95');"
        "attr(fc, 'logmarglike')");
    // r.nse covers only this sampler's simulation error; the added 0.05 leaves room for that of
    // the R estimate.
    EXPECT_NEAR(r.logmarg, chib, 3 * r.nse + 0.05);
}

TEST(SureSampler, ProgressBlocksEveryThousandOrTwoThousandSweeps) {
    rtest::eval("set.seed(2); Yp <- matrix(rnorm(20), 10); Xp <- matrix(runif(20, -500, 1500), 10)");
    const arma::mat Y = rtest::mat("Yp"), X = rtest::mat("Xp");
    const arma::Col<int> k{1, 1};
    const arma::vec b0(2, arma::fill::zeros);
    const arma::mat B0 = arma::eye(2, 2), Om0 = arma::eye(2, 2);
    veksure r;
    const std::string out =
        captured([&] { r = seeded(1, [&] { return gausssure_(Y, X, k, b0, B0, 6.0, Om0, 500, 1500); }); });
    // Burn-in sweeps count towards the interval: 500 + 1500 = 2000 sweeps give blocks at 1000 and
    // 2000.
    EXPECT_EQ(count(out, "this is g"), 2);
    // Position 0 means that nothing is printed ahead of the first block.
    EXPECT_EQ(out.find("this is g1000\nthis is beta\n"), 0u);
    EXPECT_NE(out.find("****************\nthis is g2000\nthis is beta\n"), std::string::npos);
    EXPECT_EQ(count(out, "this is omega\n"), 2);
    EXPECT_EQ(r.omegam.n_rows, 3u);

    // 999 sweeps stop one short of the first block.
    const std::string none =
        captured([&] { seeded(1, [&] { return gausssure_(Y, X, k, b0, B0, 6.0, Om0, 0, 999); }); });
    EXPECT_TRUE(none.empty());

    const arma::vec ys = vecr_(Y);
    const arma::mat Xs = suremat_(X, k);
    const std::string once = captured(
        [&] { seeded(1, [&] { return gausssure1_(ys, 10, Xs, 2, b0, B0, 6.0, Om0, 500, 1500); }); });
    // The stacked entry prints at every second thousand, so the same 2000 sweeps give one block,
    // and it must be the one numbered 2000.
    EXPECT_EQ(count(once, "this is g"), 1);
    EXPECT_EQ(once.find("this is g2000\n"), 0u);
}

TEST(SureSampler, EntriesRejectObservationCountsThatCannotBeStacked) {
    const arma::vec y(12, arma::fill::ones);
    const arma::mat X(12, 2, arma::fill::ones);
    const arma::vec b0(2, arma::fill::zeros);
    const arma::mat B0 = arma::eye(2, 2), Om0 = arma::eye(2, 2);
    const char* msg =
        "gausssure1_(): needs n >= 1 observations and n times the number of equations stacked "
        "responses";
    // Om0 is 2 by 2, so the 12 stacked responses fit only n = 6. 0 and -3 break the lower bound,
    // while 5 is positive but would need 10 responses.
    for (const int n : {0, -3, 5}) {
        SCOPED_TRACE(n);
        EXPECT_ERROR(gausssure1_(y, n, X, 2, b0, B0, 6.0, Om0, 0, 10), std::invalid_argument, msg);
    }
    // and the unstacked entry without observations (its stacking would
    // run an index sequence past the end)
    for (const arma::uword d : {1u, 2u})
        EXPECT_ERROR(gausssure_(arma::mat(0, d), arma::mat(0, 2 * d), arma::Col<int>(d).fill(2),
                                arma::zeros(2 * d), arma::eye(2 * d, 2 * d), 6.0,
                                arma::eye(d, d), 0, 10),
                     std::invalid_argument, "gausssure_(): needs n >= 1 observations");
}

/*
 * Checks the single steps of the sampler for correlated regression equations against dense
 * formulas evaluated in R: the stacking of data, the normal update of the coefficients, the
 * Wishart update of the precision, the likelihoods, and variants with a weight per observation for
 * Student-t errors. The fixture offers the same data as C++ members and as R variables, so both
 * sides work from equal inputs. The update functions return one matrix and write their other
 * results into arguments passed by reference, which several tests reuse between calls. Tests that
 * involve random draws set the same seed on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "../updates/fixtures.h"
#include "close.h"
#include "distributions/distributions.h"
#include "expect_error.h"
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

TEST(SureLayout, StackedDesignHasEquationRowsObservationMajor) {
    const Sur s;
    // against R's own stacking loop: row i d + j holds equation j of
    // observation i; the seventh column of X is not read
    EXPECT_SAME(suremat_(s.X, s.k), s.Xs);
    // vecr_ goes through Y row by row, which keeps the responses of one observation adjacent and
    // in line with the rows of the stacked design.
    EXPECT_SAME(vecr_(s.Y), s.y);

    const arma::mat small{{1, 2, 3}, {4, 5, 6}};
    EXPECT_SAME(suremat_(small, arma::Col<int>{1, 2}),
                (arma::mat{{1, 0, 0}, {0, 2, 3}, {4, 0, 0}, {0, 5, 6}}));
    // an equation without regressors gives zero rows
    const arma::mat Z = suremat_(small, arma::Col<int>{2, 0, 1});
    // The counts 2, 0, 1 make the third equation start at the third column, because the empty one
    // uses up none. It still keeps its row in each observation, so two observations give six rows.
    EXPECT_SAME(Z, (arma::mat{{1, 2, 0}, {0, 0, 0}, {0, 0, 3}, {4, 5, 0}, {0, 0, 0}, {0, 0, 6}}));
}

TEST(SureLayout, BlockwiseProductsOfRowGroups) {
    const arma::mat W = arma::reshape(arma::regspace(1.0, 10.0), 5, 2);
    // The length of b sets the group size: W holds 1 to 5 and 6 to 10 in its columns, so pairs of
    // rows sum to (3, 13) and (7, 17). The fifth row does not fill a group and is left out.
    const arma::mat P = multbpWsure_(arma::rowvec{1, 1}, W);
    EXPECT_SAME(P,
                (arma::mat{{W(0, 0) + W(1, 0), W(0, 1) + W(1, 1)}, {W(2, 0) + W(3, 0), W(2, 1) + W(3, 1)}}));
    const arma::mat Q = multbpWsure_(arma::rowvec{2, -1, 0.5}, W);
    EXPECT_SAME(Q, (arma::rowvec{2, -1, 0.5} * W.rows(0, 2)));
    // One row is less than a group of two, which gives an empty result and not an error.
    EXPECT_EQ(multbpWsure_(arma::rowvec{1, 1}, W.row(0)).n_rows, 0u);
    // an empty row used to divide by zero
    EXPECT_ERROR(multbpWsure_(arma::rowvec(), W), std::invalid_argument,
                 "multbpWsure_(): the row b is empty");
}

TEST(SureUpdates, CoefficientUpdateIsTheDenseKroneckerForm) {
    const Sur s;
    const arma::mat c = s.B0inv * s.b0;
    arma::vec b1;
    arma::mat B1;
    const arma::mat B1inv = betasureupdate_(s.y, s.n, s.Xs, s.K, s.W, s.d, c, s.B0inv, b1, B1);
    // Stacking by observation makes the joint precision of the errors block diagonal with W
    // repeated n times, which is kronecker(diag(n), W). Swapping the two factors would describe
    // data stacked by equation.
    rtest::eval(
        "IW <- kronecker(diag(n), Wp); B0i <- solve(B0);"
        "P1 <- B0i + t(Xs) %*% IW %*% Xs; m1 <- solve(P1, B0i %*% b0 + t(Xs) %*% IW %*% ys)");
    EXPECT_CLOSE(B1inv, rtest::mat("P1"), within::ofwant(1e-10));
    EXPECT_CLOSE(b1, rtest::vec("m1"), within::ofwant(1e-10));
    // B1 is the posterior covariance, the inverse of the returned precision.
    EXPECT_CLOSE(B1 * B1inv, arma::eye(6, 6), within::ofwant(1e-10));

    // one equation: B0inv + W X'X with W the precision
    const arma::mat X0 = s.X.cols(0, 1);
    const arma::vec y0 = s.Y.col(0);
    const arma::mat c0 = s.B0inv.submat(0, 0, 1, 1) * s.b0.head(2);
    // b1 and B1 still hold results for six coefficients here, so the checks below also show that
    // the update resizes them to two.
    const arma::mat P0 = betasureupdate_(y0, s.n, X0, 2, one(4.0), 1, c0,
                                         s.B0inv.submat(0, 0, 1, 1), b1, B1);
    EXPECT_CLOSE(P0, rtest::mat("B0i[1:2, 1:2] + 4 * crossprod(Xr[, 1:2])"), within::ofwant(1e-12));
    EXPECT_CLOSE(b1,
                 rtest::vec("solve(B0i[1:2, 1:2] + 4 * crossprod(Xr[, 1:2]), "
                            "B0i[1:2, 1:2] %*% b0[1:2] + 4 * crossprod(Xr[, 1:2], Y[, 1]))"),
                 within::ofwant(1e-10));
    EXPECT_CLOSE(B1, arma::mat(arma::inv(P0)), within::ofwant(1e-10));
}

TEST(SureUpdates, CoefficientDrawIsTheNormalOfTheUpdate) {
    const Sur s;
    const arma::mat c = s.B0inv * s.b0;
    arma::vec b1, b1u;
    arma::mat B1, B1inv, B1u;
    // A value that the density cannot leave behind unnoticed: the first call must overwrite it.
    double lnord = 7.0;
    const arma::vec draw = seeded(3, [&] {
        return betasuregen_(s.y, s.n, s.Xs, s.K, s.W, s.d, c, s.B0inv, s.beta, 1, b1, B1, B1inv,
                            lnord);
    });
    // Recomputed into separate variables, so that the exact comparisons below do not compare an
    // output with itself.
    const arma::mat P = betasureupdate_(s.y, s.n, s.Xs, s.K, s.W, s.d, c, s.B0inv, b1u, B1u);
    EXPECT_SAME(B1inv, P);
    EXPECT_SAME(b1, b1u);
    put("P", P);
    put("b1", b1);
    rtest::eval("set.seed(3); z <- rnorm(6)");
    // With U'U = P, solving U x = z gives x the covariance inverse(P). A factor of the covariance
    // would give the same distribution but other numbers from the same z, so the reference has to
    // use this one.
    EXPECT_CLOSE(draw, rtest::vec("b1 + backsolve(chol((P + t(P)) / 2), z)"), within::ofwant(1e-10));
    // The constant is K / 2 * log(2 * pi), which is 3 * log(2 * pi) for six coefficients.
    EXPECT_NEAR(lnord,
                rtest::num("0.5 * determinant(P)$modulus - 3 * log(2 * pi) - "
                           "0.5 * t(beta - b1) %*% P %*% (beta - b1)"),
                1e-8);
    seeded(3, [&] {
        return betasuregen_(s.y, s.n, s.Xs, s.K, s.W, s.d, c, s.B0inv, arma::vec(), 0, b1, B1,
                            B1inv, lnord);
    });
    // With the flag at 0 the point may be empty, and lnord is set to 0 and does not keep the
    // density of the first call.
    EXPECT_EQ(lnord, 0.0);
}

TEST(SureUpdates, PrecisionUpdateAndLikelihoodAgainstHandWrittenReferences) {
    const Sur s;
    const arma::mat R0inv{{2, 0.1, 0}, {0.1, 1, 0.2}, {0, 0.2, 3}};
    double nu1 = 0;
    arma::vec sv;
    // The coefficient count is passed as -9 and the result must still be right, so this update
    // does not depend on that argument.
    const arma::mat R1 = ominvsureupdate_(s.y, s.n, s.Xs, -9, s.beta, s.d, 6.0, R0inv, nu1, sv);
    put("R0i", R0inv);
    // Filling three rows by column puts the residuals of one observation in each column, so Er %*%
    // t(Er) sums their outer products over observations.
    rtest::eval("Er <- matrix(ys - Xs %*% beta, 3); S <- Er %*% t(Er)");
    EXPECT_CLOSE(R1, rtest::mat("solve(R0i + S)"), within::ofwant(1e-10));
    EXPECT_EQ(nu1, s.n + 6.0);
    // sv holds the residual cross-products without R0inv, as the lower triangle by rows.
    EXPECT_CLOSE(sv, rtest::vec("c(S[1, 1], S[2, 1], S[2, 2], S[3, 1], S[3, 2], S[3, 3])"),
                 within::ofwant(1e-12));

    // log-likelihood: the d-variate normal of each residual block
    rtest::eval(
        "mvn <- function(e, S) -0.5 * (length(e) * log(2 * pi) + "
        "  determinant(S)$modulus + t(e) %*% solve(S, e));"
        "llref <- sum(apply(Er, 2, mvn, S = Om))");
    EXPECT_NEAR(liksure_(s.y, s.n, s.d, s.Xs, s.beta, s.Om), rtest::num("llref"), 1e-9);
    // an exact fit at Omega = I
    const arma::vec fit = s.Xs * s.beta;
    // Zero residuals and a unit determinant leave only the constant of the n * d normal densities.
    EXPECT_NEAR(liksure_(fit, s.n, s.d, s.Xs, s.beta, arma::eye(3, 3)),
                -(s.n * s.d) * 0.5 * std::log(2 * M_PI), 1e-9);

    // one equation: S = e'e
    const arma::vec y0 = s.Y.col(0);
    const arma::mat X0 = s.X.cols(0, 1);
    const arma::mat R10 =
        ominvsureupdate_(y0, s.n, X0, 2, s.beta.head(2), 1, 3.0, one(0.5), nu1, sv);
    const double ss = rtest::num("sum((Y[, 1] - Xr[, 1:2] %*% beta[1:2])^2)");
    EXPECT_NEAR(R10(0, 0), 1 / (0.5 + ss), 1e-14);
    EXPECT_EQ(nu1, s.n + 3.0);
    EXPECT_EQ(sv.n_elem, 1u);
    // The likelihood takes a variance while dnorm takes a standard deviation, hence sqrt(1.7).
    EXPECT_NEAR(liksure_(y0, s.n, 1, X0, s.beta.head(2), one(1.7)),
                rtest::num("sum(dnorm(Y[, 1], Xr[, 1:2] %*% beta[1:2], sqrt(1.7), log = TRUE))"),
                1e-9);
}

TEST(SureTUpdates, UnitWeightsReproduceTheGaussianUpdates) {
    const Sur s;
    const arma::mat c = s.B0inv * s.b0;
    const arma::mat R0inv = arma::diagmat(arma::vec{2, 1, 3});
    // Runs the same comparison for three equations and for one, where the matrices shrink to
    // single values. The conversions in the one-equation branches give both sides of each
    // conditional the same type.
    for (const int d : {3, 1}) {
        const Sur& f = s;
        const arma::vec y = d == 3 ? f.y : arma::vec(f.Y.col(0));
        const arma::mat X = d == 3 ? f.Xs : arma::mat(f.X.cols(0, 1));
        const int K = d == 3 ? 6 : 2;
        const arma::mat cc = d == 3 ? c : arma::mat(c.rows(0, 1));
        const arma::mat Bi = d == 3 ? f.B0inv : arma::mat(f.B0inv.submat(0, 0, 1, 1));
        const arma::mat W = d == 3 ? f.W : one(2.5);
        const arma::mat Ri = d == 3 ? R0inv : one(2.0);
        const arma::vec beta = d == 3 ? f.beta : arma::vec(f.beta.head(2));
        const arma::vec ones(f.n, arma::fill::ones);
        arma::vec b1, b1t, sv, svt;
        arma::mat B1, B1t;
        double nu1 = 0, nu1t = 0;
        const arma::mat P = betasureupdate_(y, f.n, X, K, W, d, cc, Bi, b1, B1);
        // The weighted version writes to its own outputs, so a result it failed to fill cannot
        // pass by holding the unweighted one.
        const arma::mat Pt = betasuretupdate_(y, f.n, X, K, W, d, ones, cc, Bi, b1t, B1t);
        EXPECT_CLOSE(Pt, P, within::ofwant(1e-12)) << d;
        EXPECT_CLOSE(b1t, b1, within::ofwant(1e-12)) << d;
        EXPECT_CLOSE(B1t, B1, within::ofwant(1e-12)) << d;
        const arma::mat R = ominvsureupdate_(y, f.n, X, K, beta, d, 4.0, Ri, nu1, sv);
        const arma::mat Rt = ominvsuretupdate_(y, f.n, X, K, beta, d, ones, 4.0, Ri, nu1t, svt);
        EXPECT_CLOSE(Rt, R, within::ofwant(1e-12)) << d;
        EXPECT_CLOSE(svt, sv, within::ofwant(1e-12)) << d;
        EXPECT_EQ(nu1t, nu1) << d;
    }
}

TEST(SureTUpdates, WeightsEnterSquaredPerObservation) {
    const Sur s;
    const arma::mat c = s.B0inv * s.b0;
    rtest::eval("set.seed(8); lam <- runif(n, 0.2, 2)");
    const arma::vec lam = rtest::vec("lam");
    arma::vec b1, sv;
    arma::mat B1;
    const arma::mat P = betasuretupdate_(s.y, s.n, s.Xs, s.K, s.W, s.d, lam, c, s.B0inv, b1, B1);
    // A weight scales both the response and the regressors of its observation, so it enters the
    // precision squared: weight 2 counts as 4 * W. The weights differ from 1, so an unsquared use
    // would not match.
    rtest::eval(
        "IWl <- kronecker(diag(lam^2), Wp); B0i <- solve(B0);"
        "P1 <- B0i + t(Xs) %*% IWl %*% Xs; m1 <- solve(P1, B0i %*% b0 + t(Xs) %*% IWl %*% ys)");
    EXPECT_CLOSE(P, rtest::mat("P1"), within::ofwant(1e-10));
    EXPECT_CLOSE(b1, rtest::vec("m1"), within::ofwant(1e-10));
    double nu1 = 0;
    const arma::mat R0inv = arma::eye(3, 3);
    const arma::mat R = ominvsuretupdate_(s.y, s.n, s.Xs, 0, s.beta, s.d, lam, 5.0, R0inv, nu1, sv);
    rtest::eval("Er <- matrix(ys - Xs %*% beta, 3); Sl <- Er %*% diag(lam^2) %*% t(Er)");
    EXPECT_CLOSE(R, rtest::mat("solve(diag(3) + Sl)"), within::ofwant(1e-10));
    // The returned cross-products already include the squared weights; xpnd_ unpacks them into the
    // full symmetric matrix.
    EXPECT_CLOSE(xpnd_(sv), rtest::mat("Sl"), within::ofwant(1e-12));
    // The degrees of freedom grow by the number of observations, not by the sum of the weights.
    EXPECT_EQ(nu1, s.n + 5.0);
}

TEST(SureTUpdates, StudentTLikelihoodAndDegreesOfFreedomGrid) {
    const Sur s;
    const arma::mat P = s.W;
    // The log density is written with the precision P, so half its log determinant is added where
    // a form with the scale matrix would subtract it.
    rtest::eval(
        "mvt <- function(e, P, nu) { k <- length(e); lgamma((nu + k) / 2) - lgamma(nu / 2) -"
        "  k / 2 * log(pi * nu) + 0.5 * determinant(P)$modulus -"
        "  (nu + k) / 2 * log(1 + c(t(e) %*% P %*% e) / nu) };"
        "Er <- matrix(ys - Xs %*% beta, 3);"
        "lt <- function(nu) sum(apply(Er, 2, mvt, P = Wp, nu = nu))");
    // The values run from very heavy tails to nearly normal ones. std::to_string keeps six
    // decimals, enough for R to read these back unchanged.
    for (const double nu : {0.7, 4.0, 250.0})
        EXPECT_NEAR(liksuret_(s.y, s.n, s.d, s.Xs, s.beta, P, nu),
                    rtest::num("lt(" + std::to_string(nu) + ")"), 1e-9)
            << nu;

    const arma::vec grid{2, 5, 10, 30}, prior{0.1, 0.4, 0.0, 0.5};
    arma::vec prob;
    const double nu = seeded(12, [&] {
        return nusuregen_(s.y, s.n, s.d, s.Xs, s.beta, P, grid, prior, prob);
    });
    // The largest log-likelihood is subtracted before exponentiating to avoid underflow. The draw
    // takes the first grid value whose cumulative probability exceeds u; a value of probability
    // zero adds nothing to that sum, so 10 can never be the first.
    rtest::eval(
        "g <- c(2, 5, 10, 30); l <- sapply(g, lt); pr <- exp(l - max(l)) * c(0.1, 0.4, 0, 0.5);"
        "pr <- pr / sum(pr); set.seed(12); u <- runif(1); nuref <- g[which(u < cumsum(pr))[1]];"
        "after <- runif(1)");
    EXPECT_CLOSE(prob, rtest::vec("pr"), within::ofwant(1e-10));
    EXPECT_EQ(prob(2), 0.0);
    EXPECT_EQ(nu, rtest::num("nuref"));
    // exactly one uniform was taken
    double next = 0;
    // Repeats the draw from the same seed and reads one more uniform straight after it. That must
    // be R's second one; if the draw had used two, it would be the third.
    seeded(12, [&] {
        nusuregen_(s.y, s.n, s.d, s.Xs, s.beta, P, grid, prior, prob);
        next = rndu_();
        return 0;
    });
    EXPECT_EQ(next, rtest::num("after"));

    // A single grid value gets probability 1 whatever its prior weight, here 0.3. From here on the
    // local variable hides the helper function one().
    const double one = nusuregen_(s.y, s.n, s.d, s.Xs, s.beta, P, arma::vec{7.0},
                                  arma::vec{0.3}, prob);
    EXPECT_EQ(one, 7.0);
    EXPECT_SAME(prob, arma::vec{1.0});
}

/*
 * Checks the normal regression updates by recomputing them in R: posterior mean, covariance and
 * precision, the random draw, and the log density at a given point. A Regression object sends the
 * data to the R session and stores a reference posterior there as p, and expect_posterior compares
 * C++ results with whatever p holds at that moment. Both sides use one random number generator, so
 * the seed is set right before a C++ draw and again in the R expression that replays it. R
 * variables outlive a step, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "close.h"
#include "expect_error.h"
#include "fixtures.h"
#include "updates/updates.h"

using rtest::put;
using utest::seed_as_after;

namespace {

// Eight observations, three coefficients, a full prior precision; in R
// also the reference posterior and the normal log density by precision.
struct Regression {
    arma::vec y{1.2, -0.3, 2.2, 0.8, 1.9, -1.0, 0.4, 3.1};
    arma::mat X{{1, 0.5, -1.0}, {1, -1.2, 0.3}, {1, 1.7, 0.8},  {1, 0.1, -0.4},
                {1, 0.9, 1.5},  {1, -2.0, 0.2}, {1, 0.3, -0.9}, {1, 2.4, 1.1}};
    arma::vec b0{0.2, 0.5, -0.1};
    arma::mat B0inv{{2.0, 0.3, 0.1}, {0.3, 1.0, -0.2}, {0.1, -0.2, 0.5}};
    // Members are initialised in the order of declaration, so this one must stay below b0 and
    // B0inv.
    arma::vec B0invb0 = B0inv * b0;
    arma::vec betastar{0.4, 0.6, 0.2};
    double s2 = 0.7;

    // The data must reach R before the last call below, which already uses them to compute p.
    Regression() {
        put("y", y);
        put("X", X);
        put("b0", b0);
        put("B0inv", B0inv);
        put("betastar", betastar);
        put("s2", s2);
        // With h as the error precision, post() forms P = XX * h + B0inv and b = V (Xy * h +
        // B0invb0), where V is the inverse of P. lmvn() takes the precision, so half its log
        // determinant is added. The final p is the one-sample posterior with h = 1 / 0.7.
        rtest::eval(
            "B0invb0 <- B0inv %*% b0;"
            "post <- function(XX, Xy, h) { P <- XX * h + B0inv; V <- solve(P);"
            "  list(P = P, V = V, b = drop(V %*% (Xy * h + B0invb0))) };"
            "lmvn <- function(x, m, P) { d <- x - m;"
            "  drop(-length(x) / 2 * log(2 * pi) + 0.5 * determinant(P)$modulus - 0.5 * t(d) %*% P "
            "%*% d) };"
            "p <- post(crossprod(X), crossprod(X, y), 1 / s2)");
    }
};

// The caller must have set p in R for the case at hand. The precision is a plain sum and gets the
// tightest bound; the covariance and the mean pass through an inverse, which costs digits.
void expect_posterior(const arma::vec& b1, const arma::mat& B1, const arma::mat& B1inv) {
    EXPECT_CLOSE(B1inv, rtest::mat("p$P"), within::ofwant(1e-12));
    EXPECT_CLOSE(B1, rtest::mat("p$V"), within::ofwant(1e-10));
    EXPECT_CLOSE(b1, rtest::vec("p$b"), within::ofwant(1e-10));
}

}  // namespace

TEST(BetaDraws, PrecisionFormDrawAndOrdinateReplayInR) {
    const Regression r;
    arma::vec b1, b1u;
    arma::mat B1, B1inv, B1u;
    double lnord = -1;
    rtest::eval("set.seed(61)");
    const arma::vec draw =
        betareggen_(r.y, 8, r.X, 3, r.s2, r.B0invb0, r.B0inv, r.betastar, 1, b1, B1, B1inv, lnord);
    expect_posterior(b1, B1, B1inv);
    // With R'R = P, solving R against standard normals gives noise with covariance equal to the
    // inverse of P. The average with the transpose makes P exactly symmetric before the
    // factorisation.
    EXPECT_CLOSE(draw, rtest::vec("set.seed(61); p$b + backsolve(chol((p$P + t(p$P)) / 2), rnorm(3))"),
                 within::ofwant(1e-10));
    EXPECT_NEAR(lnord, rtest::num("lmvn(betastar, p$b, p$P)"), 1e-10);
    // The update alone must give the same numbers, bit for bit, as the function that also draws.
    const arma::mat P = betaregupdate_(r.y, 8, r.X, 3, r.s2, r.B0invb0, r.B0inv, b1u, B1u);
    EXPECT_SAME(P, B1inv);
    EXPECT_SAME(b1u, b1);
    EXPECT_SAME(B1u, B1);

    // any other flag: ordinate exactly 0, the same draw; k is not read
    for (const int flag : {0, 2, -1}) {
        rtest::eval("set.seed(61)");
        // The 99 and the empty betastar are deliberate: with these flags neither may influence the
        // result.
        const arma::vec again = betareggen_(r.y, 8, r.X, 99, r.s2, r.B0invb0, r.B0inv, arma::vec(),
                                            flag, b1, B1, B1inv, lnord);
        EXPECT_SAME(again, draw);
        EXPECT_EQ(lnord, 0.0);
    }
    // The last pass reset the seed, so exactly three normals may have been used since then.
    EXPECT_TRUE(seed_as_after("set.seed(61); rnorm(3)"));

    // no information in the data: the prior itself
    betaregupdate_(r.y, 8, arma::mat(8, 3, arma::fill::zeros), 3, r.s2, r.B0invb0, r.B0inv, b1, B1);
    // A zero X leaves the precision at B0inv, so the mean solves back to b0 and the covariance is
    // the inverse of the prior precision.
    EXPECT_CLOSE(b1, r.b0, within::ofwant(1e-12));
    EXPECT_CLOSE(B1, arma::inv(r.B0inv), within::ofwant(1e-12));
}

TEST(BetaDraws, CovarianceFormDrawsReplayInR) {
    const Regression r;
    arma::vec b1, b1t;
    arma::mat B1, B1inv, B1t, B1invt;
    double lnord, lnordt;
    // betareggen1_ takes the cross products X'y and X'X in place of the data.
    const arma::vec Xy = r.X.t() * r.y;
    const arma::mat XX = r.X.t() * r.X;
    rtest::eval("set.seed(62)");
    const arma::vec cross =
        betareggen1_(Xy, 8, XX, 3, r.s2, r.B0invb0, r.B0inv, r.betastar, 1, b1, B1, B1inv, lnord);
    expect_posterior(b1, B1, B1inv);
    // Here the normals are multiplied by the lower Cholesky factor of the covariance, not solved
    // against the factor of the precision.
    EXPECT_CLOSE(cross, rtest::vec("set.seed(62); p$b + t(chol(p$V)) %*% rnorm(3)"), within::ofwant(1e-10));
    EXPECT_NEAR(lnord, rtest::num("lmvn(betastar, p$b, p$P)"), 1e-10);

    // the precision form gives another vector from the same normals
    rtest::eval("set.seed(62)");
    const arma::vec precision =
        betareggen_(r.y, 8, r.X, 3, r.s2, r.B0invb0, r.B0inv, r.betastar, 0, b1, B1, B1inv, lnord);
    // Both forms draw from the same distribution, but one uses an upper and the other a lower
    // triangular factor. Swapping one for the other would therefore change every seeded result.
    EXPECT_GT(arma::abs(precision - cross).max(), 1e-3);

    // two samples: rows 0-4 with variance 0.7, rows 5-7 with 1.6
    const arma::vec y1 = r.y.head(5), y2 = r.y.tail(3);
    const arma::mat X1 = r.X.head_rows(5), X2 = r.X.tail_rows(3);
    rtest::eval("set.seed(63)");
    const arma::vec two = betareggen_(y1, y2, X1, X2, 3, 0.7, 1.6, r.B0invb0, r.B0inv, r.betastar,
                                      1, b1t, B1t, B1invt, lnordt);
    // Dividing each row of X and y by its own standard deviation turns two variances into one of
    // 1, so post() is called with h = 1. This overwrites p, and the next comparison refers to the
    // two-sample posterior.
    rtest::eval(
        "sd <- sqrt(rep(c(0.7, 1.6), c(5, 3))); Z <- X / sd; p <- post(crossprod(Z), crossprod(Z, "
        "y / sd), 1)");
    expect_posterior(b1t, B1t, B1invt);
    EXPECT_CLOSE(two, rtest::vec("set.seed(63); p$b + t(chol(p$V)) %*% rnorm(3)"), within::ofwant(1e-10));
    EXPECT_NEAR(lnordt, rtest::num("lmvn(betastar, p$b, p$P)"), 1e-10);

    // equal variances: the one-sample update on the stacked data
    arma::vec b1s;
    arma::mat B1s;
    const arma::mat Ps = betaregupdate_(y1, y2, X1, X2, r.s2, r.s2, r.B0invb0, r.B0inv, b1s, B1s);
    const arma::mat P1 = betaregupdate_(r.y, 8, r.X, 3, r.s2, r.B0invb0, r.B0inv, b1, B1);
    // The two samples are summed separately, so agreement holds up to rounding and not bit for
    // bit.
    EXPECT_CLOSE(Ps, P1, within::ofwant(1e-14));
    EXPECT_CLOSE(b1s, b1, within::ofwant(1e-12));

    // k must be the number of coefficients
    EXPECT_ERROR(
        betareggen1_(Xy, 8, XX, 2, r.s2, r.B0invb0, r.B0inv, r.betastar, 0, b1, B1, B1inv, lnord),
        std::logic_error, "matrix multiplication: incompatible matrix dimensions: 3x3 and 2x1");
}

TEST(BetaDraws, ScalarDrawReplaysInR) {
    const arma::vec x{0.5, -1.2, 1.7, 0.1, 0.9}, y{1.0, -0.5, 2.2, 0.3, 1.1};
    put("x", x);
    put("yy", y);
    double b1, B1, B1inv, lnord;
    rtest::eval("set.seed(64)");
    // In the scalar overload the prior enters as B0invb0 = 0.6 and B0inv = 1.5, and 0.9 is the
    // point for the ordinate. With x'x = 5.4 and x'y = 5.86 the precision is 5.4 / 0.8 + 1.5 =
    // 8.25 and the mean (7.325 + 0.6) / 8.25, about 0.961.
    const double draw = betareggen_(y, 5, x, 1, 0.8, 0.6, 1.5, 0.9, 1, b1, B1, B1inv, lnord);
    rtest::eval(
        "P <- sum(x^2) / 0.8 + 1.5; b <- (sum(x * yy) / 0.8 + 0.6) / P;"
        "set.seed(64); want <- c(P, 1 / P, b, b + sqrt(1 / P) * rnorm(1), dnorm(0.9, b, sqrt(1 / "
        "P), log = TRUE))");
    // The order must match the R vector: precision, variance, mean, draw, log density.
    EXPECT_CLOSE((arma::vec{B1inv, B1, b1, draw, lnord}), rtest::vec("want"), within::ofwant(1e-12));
    rtest::eval("set.seed(64)");
    EXPECT_EQ(betareggen_(y, 5, x, 1, 0.8, 0.6, 1.5, 0.9, 0, b1, B1, B1inv, lnord), draw);
    EXPECT_EQ(lnord, 0.0);

    // a flat prior and y = x with unit variance: b1 = 1, B1 = 1/x'x
    betaregupdate_(x, 5, x, 1, 1.0, 0.0, 0.0, b1, B1);
    EXPECT_NEAR(b1, 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(B1, 1.0 / arma::dot(x, x));
    // The stated count of 5 does not help: x has five elements and y four, so their inner product
    // is not a single number.
    EXPECT_ERROR(betaregupdate_(y.head(4), 5, x, 1, 1.0, 0.0, 0.0, b1, B1), std::logic_error,
                 "as_scalar(): incompatible dimensions");
}

TEST(BetaDraws, JointConjugateDrawAndExactOrdinate) {
    const Regression r;
    const arma::vec Xy = r.X.t() * r.y;
    const arma::mat XX = r.X.t() * r.X;
    const double yy = arma::dot(r.y, r.y);
    // The variance is drawn first, from one gamma variate, and then scales the three normals for
    // the coefficients. Changing this order would break the replay.
    rtest::eval("set.seed(65)");
    const vekreg got =
        betas2reggen1_(yy, Xy, 8, XX, 3, r.b0, r.B0invb0, r.B0inv, 5.0, 2.0, r.betastar, 0.9, 1);
    // The gamma shape is (8 + 5) / 2 = 6.5. Its rate sc is half of 2 plus y'y plus the prior
    // quadratic form, less the posterior one. Dividing sc by a gamma variate of rate 1 gives the
    // variance.
    rtest::eval(
        "P1 <- crossprod(X) + B0inv; V <- solve(P1); b <- drop(V %*% (crossprod(X, y) + B0invb0));"
        "a <- (8 + 5) / 2; sc <- (2 + sum(y^2) + t(b0) %*% B0inv %*% b0 - t(b) %*% P1 %*% b) / 2;"
        "set.seed(65); s2 <- drop(sc) / rgamma(1, a); beta <- b + sqrt(s2) * t(chol(V)) %*% "
        "rnorm(3);"
        "d <- betastar - b;"
        "nig <- drop(a * log(sc) - lgamma(a) - (a + 1 + 3 / 2) * log(0.9) - 3 / 2 * log(2 * pi) +"
        "  0.5 * determinant(P1)$modulus - (sc + 0.5 * t(d) %*% P1 %*% d) / 0.9)");
    EXPECT_NEAR(got.s2draw, rtest::num("s2"), 1e-10 * got.s2draw);
    EXPECT_CLOSE(got.betadraw, rtest::vec("beta"), within::ofwant(1e-10));
    // The gamma density belongs to 1 / s2. Moving to s2 multiplies it by 1 / s2^2, which on the
    // log scale is the -2 log(0.9) term.
    EXPECT_NEAR(got.pdfs2star, rtest::num("dgamma(1 / 0.9, a, sc, log = TRUE) - 2 * log(0.9)"),
                1e-10);
    // The coefficient ordinate is conditional on s2 = 0.9, so adding the marginal ordinate of s2
    // must give the joint normal inverse gamma density.
    EXPECT_NEAR(got.pdfbstar + got.pdfs2star, rtest::num("nig"), 1e-10);
    // Fields this update does not compute keep the empty or NaN state of a new record.
    EXPECT_TRUE(got.beta.is_empty() && got.b1.is_empty() && std::isnan(got.s2bar));

    // any other flag: the same draws, the ordinates unset
    rtest::eval("set.seed(65)");
    // The empty betastar and the 0.0 are placeholders that this flag leaves unread.
    const vekreg again =
        betas2reggen1_(yy, Xy, 8, XX, 3, r.b0, r.B0invb0, r.B0inv, 5.0, 2.0, arma::vec(), 0.0, 0);
    EXPECT_EQ(again.s2draw, got.s2draw);
    EXPECT_SAME(again.betadraw, got.betadraw);
    EXPECT_TRUE(std::isnan(again.pdfbstar) && std::isnan(again.pdfs2star));
    EXPECT_TRUE(seed_as_after("set.seed(65); rgamma(1, 6.5); rnorm(3)"));
}

TEST(BetaDraws, Errors) {
    const Regression r;
    arma::vec b1;
    arma::mat B1, B1inv;
    double lnord;
    // With Z the data add nothing, so the posterior precision is the negated prior precision,
    // which is negative definite.
    const arma::mat Z(8, 3, arma::fill::zeros), notpd = -r.B0inv;
    // The seed is set once for the whole test; the last line then shows that none of the failing
    // calls used a random number, so each error comes before the first draw.
    rtest::eval("set.seed(66)");
    EXPECT_ERROR(
        betareggen_(r.y, 8, Z, 3, r.s2, r.B0invb0, notpd, r.betastar, 1, b1, B1, B1inv, lnord),
        std::runtime_error, "inv_sympd(): matrix is singular or not positive definite");
    EXPECT_ERROR(betareggen_(r.y, 8, r.X, 3, r.s2, r.B0invb0, arma::mat(2, 2, arma::fill::eye),
                             r.betastar, 1, b1, B1, B1inv, lnord),
                 std::logic_error, "addition: incompatible matrix dimensions: 3x3 and 2x2");
    // Zero cross products and a zero prior precision add up to a zero matrix, which has no
    // inverse.
    EXPECT_ERROR(betas2reggen1_(1.0, arma::vec(3, arma::fill::zeros), 8,
                                arma::mat(3, 3, arma::fill::zeros), 3, r.b0, r.B0invb0,
                                arma::mat(3, 3, arma::fill::zeros), 5.0, 2.0, r.betastar, 0.9, 1),
                 std::runtime_error, "inv(): matrix is singular");
    EXPECT_ERROR(betas2reggen1_(1.0, r.b0, 8, arma::mat(3, 3, arma::fill::eye), 3, r.b0, r.B0invb0,
                                arma::mat(2, 2, arma::fill::eye), 5.0, 2.0, r.betastar, 0.9, 1),
                 std::logic_error, "addition: incompatible matrix dimensions: 3x3 and 2x2");
    EXPECT_TRUE(seed_as_after("set.seed(66)"));
}

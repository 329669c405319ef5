#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "replay.h"
#include "distributions/distributions.h"
#include "updates/updates.h"

namespace {

// The coefficient draw from cross-products formed once is the draw from the
// data (which forms X'X / s2 anew), up to rounding, with the same normals
// and the same ordinate; and the one-pass weighted cross-products are those
// of the explicitly reweighted data.
TEST(CrossDraws, CrossProductDrawMatchesDrawFromData) {
    rtest::eval("set.seed(3); X <- cbind(1, matrix(rnorm(200 * 4), 200)); "
                "yy <- drop(X %*% (1:5)) + rnorm(200); w <- sqrt(rgamma(200, 3) / 3); "
                "A <- crossprod(matrix(rnorm(25), 5)) + diag(5)");
    const arma::mat X = rtest::mat("X"), B0inv = rtest::mat("A");
    const arma::vec y = rtest::vec("yy"), w = rtest::vec("w"), B0invb0 = B0inv * arma::vec{1, 0, -1, 2, 0.5};
    const arma::vec star = arma::linspace(0.5, 5.5, 5);

    arma::mat W(200, 6), XX;
    arma::vec Xy;
    kv::weightedcross(X, y, w, W, XX, Xy);
    const arma::mat Xt = X.each_col() % w;
    const arma::vec yt = y % w;
    EXPECT_CLOSE(XX, Xt.t() * Xt, 1e-11);
    EXPECT_CLOSE(Xy, Xt.t() * yt, 1e-11);
    EXPECT_TRUE(XX.is_symmetric());

    for (const int flag : {0, 1}) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        double lncross, lndata;
        const arma::vec a = seeded(9, [&] {
            return kv::betadrawcross(Xy, 200, XX, 5, 0.7, B0invb0, B0inv, star, flag, lncross);
        });
        const arma::vec b = seeded(9, [&] {
            arma::vec b1;
            arma::mat B1, B1inv;
            return betareggen_(yt, 200, Xt, 5, 0.7, B0invb0, B0inv, star, flag, b1, B1, B1inv,
                               lndata);
        });
        EXPECT_CLOSE(a, b, 1e-10);
        EXPECT_NEAR(lncross, lndata, 1e-9);
        if (flag == 0) EXPECT_EQ(lncross, 0.0);
    }
}

// The two-sample draw from each sample's cross-products is the two-sample
// draw from the data in its covariance form, up to rounding, with the same
// normals and the same ordinate, also for samples of one row and for
// regressors on large scales; a posterior precision that is not positive
// definite fails as its inverse does.
TEST(CrossDraws, TwoSampleCrossProductDrawMatchesDrawFromData) {
    struct Case {
        int na, nb;
        double scale;
    };
    for (const Case& c : {Case{40, 25, 1.0}, Case{1, 30, 1.0}, Case{30, 1, 1.0}, Case{35, 20, 5e3}}) {
        SCOPED_TRACE("na " + std::to_string(c.na) + ", nb " + std::to_string(c.nb));
        rtest::eval("set.seed(5); n <- " + std::to_string(c.na + c.nb) +
                    "; X <- cbind(1, matrix(rnorm(n * 3, sd = " + std::to_string(c.scale) +
                    "), n)); yy <- drop(X %*% c(1, 1, -1, 2) / " + std::to_string(c.scale) +
                    ") + rnorm(n); A <- crossprod(matrix(rnorm(16), 4)) + diag(4)");
        const arma::mat X = rtest::mat("X"), B0inv = rtest::mat("A");
        const arma::vec y = rtest::vec("yy"), B0invb0 = B0inv * arma::vec{1, 0, -1, 2};
        const arma::mat Xa = X.head_rows(c.na), Xb = X.tail_rows(c.nb);
        const arma::vec ya = y.head(c.na), yb = y.tail(c.nb);
        const arma::vec star = arma::linspace(0.5, 2.0, 4);
        for (const int flag : {0, 1}) {
            double lncross, lndata;
            const arma::vec a = seeded(9, [&] {
                return kv::betadrawcross(Xa.t() * ya, Xa.t() * Xa, 0.6, Xb.t() * yb, Xb.t() * Xb,
                                         2.5, 4, B0invb0, B0inv, star, flag, lncross);
            });
            const arma::vec b = seeded(9, [&] {
                arma::vec b1;
                arma::mat B1, B1inv;
                return betareggen_(ya, yb, Xa, Xb, 4, 0.6, 2.5, B0invb0, B0inv, star, flag, b1,
                                   B1, B1inv, lndata);
            });
            EXPECT_CLOSE(a, b, 1e-9) << a.t() << b.t();
            EXPECT_NEAR(lncross, lndata, 1e-8);
            if (flag == 0) EXPECT_EQ(lncross, 0.0);
        }
    }
    double lnord;
    const arma::mat Z(3, 3, arma::fill::zeros);
    const arma::vec z(3, arma::fill::zeros);
    EXPECT_ERROR(kv::betadrawcross(z, Z, 1.0, z, Z, 1.0, 3, z, -arma::eye(3, 3), z, 0, lnord),
                 std::runtime_error, "inv_sympd(): matrix is singular or not positive definite");
}

// The error sum of squares from the cross-products is the residual's own,
// near the fit and far from it, with a covariate on a large range, with a
// design of deficient rank, and for an exact fit (where the quadratic form
// may round to 0 or below and the residual is formed instead).
TEST(CrossDraws, SumOfSquaresFromCrossProductsIsTheResiduals) {
    rtest::eval("set.seed(4); X <- cbind(1, runif(300, 50, 150), matrix(rnorm(300 * 3), 300));"
                "b <- c(2, 0.01, 1, -1, 0.5); yy <- drop(X %*% b) + rnorm(300, sd = 0.1);"
                "Xd <- cbind(X, X[, 3]); yx <- drop(X %*% c(1, 2, 3, 4, 5))");
    const arma::mat X = rtest::mat("X"), Xd = rtest::mat("Xd");
    const arma::vec y = rtest::vec("yy"), yx = rtest::vec("yx"), b = rtest::vec("b");
    const arma::vec bx = {1, 2, 3, 4, 5};
    const struct {
        const char* what;
        const arma::mat& X;
        const arma::vec& y;
        arma::vec beta;
    } cases[] = {
        {"near the fit", X, y, b + 0.001},
        {"far from the fit", X, y, 10.0 * b - 3.0},
        {"zero", X, y, arma::zeros(5)},
        {"deficient rank", Xd, y, arma::join_cols(b, arma::vec{0.3})},
        {"exact fit", X, yx, bx},
        {"next to an exact fit", X, yx, bx + 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::regcross C(c.X, c.y);
        EXPECT_CLOSE(C.XX, c.X.t() * c.X, 0.0);
        EXPECT_CLOSE(C.Xy, c.X.t() * c.y, 0.0);
        const arma::vec e = c.y - c.X * c.beta;
        const double direct = arma::dot(e, e), got = C.sse(c.beta);
        EXPECT_GE(got, 0.0);
        EXPECT_LE(std::abs(got - direct), 1e-12 * direct + 1e-14 * C.yy);
    }
}

// Covariates in the millions beside an intercept, responses at their
// level: the sum of squares near the fit, where a sampler evaluates it,
// keeps the residual's own relative accuracy (a reference point pulled off
// the fit by an unscaled ridge leaves terms that cancel to a few digits).
TEST(CrossDraws, SumOfSquaresKeepsItsDigitsWithCovariatesInTheMillions) {
    struct Case {
        const char* what;
        const char* data;
    };
    const Case cases[] = {
        {"1e6 +- 1e5", "x <- rnorm(200, 1e6, 1e5); X <- cbind(1, x); y <- 1e6 + 0.5 * x"},
        {"3e6 +- 1e6, level 1e7",
         "x <- rnorm(200, 3e6, 1e6); X <- cbind(1, x); y <- 1e7 + 2 * x"},
        {"two covariates", "x <- runif(200, 2e6, 4e6); X <- cbind(1, x, runif(200, 0, 1e5));"
                           "y <- 5e6 + 0.3 * x + 7 * X[, 3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtest::eval(std::string("set.seed(9); ") + c.data +
                    "; y <- y + rnorm(200); b <- qr.solve(X, y);"
                    "V <- solve(crossprod(X)); d <- drop(t(chol(V)) %*% rnorm(ncol(X)))");
        const arma::mat X = rtest::mat("X");
        const arma::vec y = rtest::vec("y"), b = rtest::vec("b"), d = rtest::vec("d");
        const kv::regcross C(X, y);
        for (const double step : {0.0, 1.0, 3.0}) {
            const arma::vec beta = b + step * d;
            const arma::vec e = y - X * beta;
            const double direct = arma::dot(e, e);
            EXPECT_NEAR(C.sse(beta), direct, 1e-8 * direct) << step;
        }
    }
}

// One Cholesky factor serves the mean, the draw and the ordinate; a
// posterior precision that is not positive definite fails as its inverse
// would.
// The t step replays in R: the root weights from the residual, the
// cross-products of the reweighted data and the squared scale from the
// reweighted residual; the form from the reweighted data, W_y - W_X beta,
// gives the same posterior pair and the same draw up to rounding, beside a
// covariate on [-1e4, 1e4].
TEST(CrossDraws, StudentStepReplaysInR) {
    rtest::eval("set.seed(8); n <- 40; X <- cbind(1, runif(n, -1e4, 1e4), rnorm(n));"
                "yy <- drop(X %*% c(2, 3e-4, -1)) + rt(n, 3); b <- c(1.9, 3.1e-4, -0.8)");
    const arma::mat X = rtest::mat("X");
    const arma::vec y = rtest::vec("yy"), beta = rtest::vec("b");
    const double s2 = 0.7, nu = 3.5, nu0 = 4.0, d0 = 2.5;

    rtest::eval("set.seed(21)");
    kv::tmixture M(40, 3);
    M.residual(y, X, beta);
    M.reweight(X, y, s2, nu);
    double nu1, d1;
    const double tau2 = M.drawtau2(y, X, beta, nu0, d0, nu1, d1);
    rtest::eval("set.seed(21); e <- drop(yy - X %*% b);"
                "w <- sqrt(rchisq(n, 4.5) / (e^2 / 0.7 + 3.5)); Xt <- X * w;"
                "d1 <- 2.5 + sum((w * e)^2); tau2 <- (d1 / 2) / rgamma(1, (n + 4) / 2)");
    EXPECT_CLOSE(M.w, rtest::vec("w"), 1e-13);
    EXPECT_CLOSE(M.XX, rtest::mat("crossprod(Xt)"), 1e-12);
    EXPECT_CLOSE(M.Xy, rtest::vec("crossprod(Xt, w * yy)"), 1e-12);
    EXPECT_EQ(nu1, 44.0);
    EXPECT_NEAR(d1, rtest::num("d1"), 1e-12 * d1);
    EXPECT_NEAR(tau2, rtest::num("tau2"), 1e-12 * tau2);

    rtest::eval("set.seed(21); rchisq(n, 4.5)");
    double nu1w, d1w;
    const double tau2w = M.drawtau2(beta, nu0, d0, nu1w, d1w);
    EXPECT_EQ(nu1w, nu1);
    EXPECT_NEAR(d1w, d1, 1e-9 * d1);
    EXPECT_NEAR(tau2w, tau2, 1e-9 * tau2);
}

TEST(CrossDraws, PrecisionNotPositiveDefinite) {
    const arma::mat XX(3, 3, arma::fill::zeros), notpd = -arma::eye(3, 3);
    const arma::vec Xy(3, arma::fill::zeros), b0(3, arma::fill::zeros);
    double lnord;
    rtest::eval("set.seed(5)");
    kv::rngscope scope;
    EXPECT_ERROR(kv::betadrawcross(Xy, 10, XX, 3, 1.0, b0, notpd, b0, 1, lnord), std::runtime_error,
                 "inv_sympd(): matrix is singular or not positive definite");
    EXPECT_ERROR(kv::betadrawcross(Xy, 10, XX, 3, NAN, b0, arma::eye(3, 3), b0, 1, lnord),
                 std::runtime_error, "inv_sympd(): matrix is singular or not positive definite");
    EXPECT_ERROR(kv::betadrawcross(Xy, 10, XX, 3, 1.0, b0, arma::eye(2, 2), b0, 1, lnord),
                 std::logic_error, "addition: incompatible matrix dimensions: 3x3 and 2x2");
}

// The sweeps' one-factor draws replay the exported draws that invert the
// precision first, to rounding, from the same normals (and gamma variate),
// with the same ordinate, on regressors of unit and of large scale; a
// precision that is not positive definite fails as the exported draw does.
TEST(CrossDraws, OneFactorDrawsReplayTheExportedDraws) {
    for (const double scale : {1.0, 3e3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        rtest::eval("set.seed(6); X <- cbind(1, matrix(rnorm(120 * 4, sd = " +
                    std::to_string(scale) + "), 120)); yy <- drop(X %*% c(1, 2, -1, 0.5, 1) / " +
                    std::to_string(scale) + ") + rnorm(120); z <- abs(rnorm(120));"
                    "A <- crossprod(matrix(rnorm(25), 5)) + diag(5)");
        const arma::mat X = rtest::mat("X"), B0inv = rtest::mat("A");
        const arma::vec y = rtest::vec("yy"), z = rtest::vec("z");
        const arma::vec b0 = {1, 0, -1, 2, 0.5}, B0invb0 = B0inv * b0;
        const arma::vec star = arma::linspace(0.5, 2.5, 5);
        const arma::mat XX = X.t() * X;
        const arma::vec Xy = X.t() * y;
        arma::vec b1;
        arma::mat B1, B1inv, U;
        for (const int flag : {0, 1}) {
            SCOPED_TRACE("flag " + std::to_string(flag));
            double la, lb;
            arma::vec a = seeded(4, [&] {
                return kv::betadrawcrosscov(Xy, XX, 5, 0.8, B0invb0, B0inv, star, flag, la);
            });
            arma::vec b = seeded(4, [&] {
                return betareggen1_(Xy, 120, XX, 5, 0.8, B0invb0, B0inv, star, flag, b1, B1, B1inv,
                                    lb);
            });
            EXPECT_CLOSE(a, b, 1e-10);
            EXPECT_NEAR(la, lb, 1e-8);

            a = seeded(4, [&] {
                return kv::betadrawsn(y, X, 5, XX, z, 0.3, 2.0, 0.8, B0invb0, B0inv, star, flag,
                                      la);
            });
            b = seeded(4, [&] {
                return betareggensn_(y, 120, X, 5, XX, z, 0.3, 2.0, 0.8, B0invb0, B0inv, star,
                                     flag, b1, B1, B1inv, lb);
            });
            EXPECT_CLOSE(a, b, 1e-10);
            EXPECT_NEAR(la, lb, 1e-8);
        }
        arma::vec m;
        const arma::vec a = seeded(4, [&] {
            return kv::precisiondraw(XX / 0.8 + B0inv, Xy / 0.8 + B0invb0, 5, m, U);
        });
        const arma::vec b = seeded(4, [&] {
            betaregupdate1_(Xy, 120, XX, 5, 0.8, B0invb0, B0inv, b1, B1);
            return rndmvn1_(b1, XX / 0.8 + B0inv);
        });
        EXPECT_CLOSE(a, b, 1e-10);
        EXPECT_CLOSE(m, b1, 1e-10);
        EXPECT_CLOSE(U.t() * U, XX / 0.8 + B0inv, 1e-10);

        vekreg ja, jb;
        seeded(4, [&] {
            ja = kv::betas2drawcross(kv::regcross(X, y), 120, 5, {b0, B0invb0, B0inv, 3.0, 2.0},
                                     kv::jointroute::factor, star, 0.0, 0);
            return 0;
        });
        seeded(4, [&] {
            jb = betas2reggen1_(arma::dot(y, y), Xy, 120, XX, 5, b0, B0invb0, B0inv, 3.0, 2.0,
                                star, 0.0, 0);
            return 0;
        });
        EXPECT_CLOSE(ja.betadraw, jb.betadraw, 1e-10);
        EXPECT_NEAR(ja.s2draw, jb.s2draw, 1e-10 * jb.s2draw);
    }
    const arma::mat Z(3, 3, arma::fill::zeros);
    const arma::vec zero(3, arma::fill::zeros);
    double lnord;
    kv::rngscope scope;
    EXPECT_ERROR(kv::betadrawcrosscov(zero, Z, 3, 1.0, zero, -arma::eye(3, 3), zero, 0, lnord),
                 std::runtime_error, "inv_sympd(): matrix is singular or not positive definite");
    // X = 0 with y'y = 1
    const arma::mat X0(10, 3, arma::fill::zeros), minus = -arma::eye(3, 3);
    const arma::vec y0 = arma::eye(10, 1);
    const kv::regcross C0(X0, y0);
    for (const kv::jointroute route : {kv::jointroute::factor, kv::jointroute::exported}) {
        EXPECT_ERROR(kv::betas2drawcross(C0, 10, 3, {zero, zero, minus, 3.0, 2.0}, route, zero,
                                         0.0, 0),
                     std::runtime_error, "chol(): decomposition failed");
        EXPECT_ERROR(kv::betas2drawcross(C0, 10, 3, {zero, zero, Z, 3.0, 2.0}, route, zero, 0.0, 0),
                     std::runtime_error, "inv(): matrix is singular");
    }
}

// Where the joint scale cancels (a close fit beside a response far from 0),
// the joint draw and its ordinate are those of the closed-form conjugate
// posterior, formed in R from the QR least-squares residual and replayed
// from the same gamma variate and normals: with the offset carried by the
// intercept's prior mean or not, by either route. Where the offset is
// carried, the draw is also the exported draw on the centred data shifted by
// the offset, from the same seed. Without an offset the exported route is
// betas2reggen1_ itself, bitwise.
TEST(CrossDraws, JointDrawKeepsItsDigitsBesideAnOffsetResponse) {
    rtest::eval(
        "set.seed(8); n <- 40; X <- cbind(1, runif(n), rnorm(n));"
        "y0 <- drop(X %*% c(1, 2, -1)) + rnorm(n, sd = 0.3); A <- crossprod(X) / (2 * n);"
        "closed <- function(y, b0, seed) {"
        "  bls <- qr.coef(qr(X), y); P1 <- crossprod(X) + A;"
        "  b1 <- bls + drop(solve(P1, crossprod(X, y - X %*% bls) + A %*% (b0 - bls)));"
        "  u <- b1 - b0; sc <- (2 + sum((y - X %*% b1)^2) + sum(u * (A %*% u))) / 2;"
        "  sh <- (n + 5) / 2; star <- b1 + c(0.1, -0.1, 0.05); s2star <- sc / (sh + 1);"
        "  set.seed(seed); s2 <- sc / rgamma(1, sh);"
        "  beta <- b1 + sqrt(s2) * drop(t(chol(solve(P1))) %*% rnorm(3)); d <- star - b1;"
        "  list(beta = beta, s2 = s2, star = star, s2star = s2star, next_normal = rnorm(1),"
        "       pdfs2 = dgamma(1 / s2star, sh, rate = sc, log = TRUE) - 2 * log(s2star),"
        "       pdfb = sum(log(diag(chol(P1 / s2star)))) - 1.5 * log(2 * pi) -"
        "              sum(d * (P1 %*% d)) / (2 * s2star)) }");
    const arma::mat X = rtest::mat("X"), A = rtest::mat("A");
    const arma::vec y0 = rtest::vec("y0");
    for (const double c : {0.0, 1e6, 1e8, 1e10})
        for (const bool carried : {true, false})
            for (const kv::jointroute route : {kv::jointroute::factor, kv::jointroute::exported}) {
                SCOPED_TRACE("offset " + std::to_string(c) + (carried ? ", carried" : "") +
                             (route == kv::jointroute::factor ? ", factor" : ", exported"));
                const arma::vec y = y0 + c;
                arma::vec b0 = {0.0, 0.5, 0.0};
                if (carried) b0(0) += c;
                const arma::vec B0invb0 = A * b0;
                rtest::assign("yc", Rcpp::wrap(y));
                rtest::assign("b0c", Rcpp::wrap(b0));
                rtest::eval("ref <- closed(yc, b0c, 5)");
                const arma::vec star = rtest::vec("ref$star");
                const double s2star = rtest::num("ref$s2star");
                const kv::regcross C(X, y);
                const vekreg V = seeded(5, [&] {
                    return kv::betas2drawcross(C, 40, 3, {b0, B0invb0, A, 5.0, 2.0}, route, star,
                                               s2star, 1);
                });
                EXPECT_EQ(rtest::num("rnorm(1)"), rtest::num("ref$next_normal"));
                // a residual formed beside a response near 1e10 carries the
                // response's rounding, about 2e-6
                const double digits = 1e-10 + 5e-15 * c;
                const arma::vec beta = rtest::vec("ref$beta");
                EXPECT_CLOSE(V.betadraw, beta,
                             within::abs(1e-10 + 1e-14 * std::max(c, arma::abs(beta).max())));
                EXPECT_NEAR(V.s2draw, rtest::num("ref$s2"), digits * V.s2draw);
                EXPECT_NEAR(V.pdfs2star, rtest::num("ref$pdfs2"), digits);
                EXPECT_NEAR(V.pdfbstar, rtest::num("ref$pdfb"), digits);

                if (c == 0.0 || carried) {
                    // the centred data, where the scale keeps its digits as written
                    const arma::vec yr = y - c, b0r = {0.0, 0.5, 0.0}, Ab0r = A * b0r;
                    const vekreg W = seeded(5, [&] {
                        return betas2reggen1_(arma::dot(yr, yr), X.t() * yr, 40, X.t() * X, 3,
                                              b0r, Ab0r, A, 5.0, 2.0, star - (b0 - b0r),
                                              s2star, 1);
                    });
                    EXPECT_CLOSE(V.betadraw - (b0 - b0r), W.betadraw, within::abs(digits));
                    EXPECT_NEAR(V.s2draw, W.s2draw, digits * W.s2draw);
                    if (c == 0.0 && route == kv::jointroute::exported) {
                        EXPECT_SAME(V.betadraw, W.betadraw);
                        EXPECT_EQ(V.s2draw, W.s2draw);
                        EXPECT_EQ(V.pdfbstar, W.pdfbstar);
                        EXPECT_EQ(V.pdfs2star, W.pdfs2star);
                    }
                }
            }
}

}  // namespace

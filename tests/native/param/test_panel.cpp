/*
 * Checks the Gaussian panel model with random effects: its log-likelihood, the same likelihood on
 * a packed parameter vector, the coefficient update and the random-effect draws. Rows are stacked
 * unit by unit, T holds the unit sizes, s2 is the error variance and D the precision, not the
 * covariance, of the random effects. The Panel fixture leaves its data in the R session too, so
 * dense reference formulas there can use the same names. Draws are replayed from a common seed,
 * which makes the number and order of normals part of what is tested. Failure tests also check
 * that output arguments and the random stream keep their state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "panelfixture.h"
#include "param/param.h"
#include "values.h"

using ptest::Panel;
using rtest::put;

namespace {

arma::Col<int> sizes(std::initializer_list<int> t) { return arma::Col<int>(t); }

using kvtest::one;

}  // namespace

TEST(PanelLikelihood, MarginalPrecisionIsTheDenseInverseAndExactlySymmetric) {
    rtest::eval(
        "set.seed(2); A <- cbind(1, runif(6, 0, 300), rnorm(6)); "
        "B <- crossprod(matrix(rnorm(9), 3)) + diag(3)");
    const arma::mat A = rtest::mat("A"), B = rtest::mat("B");
    // s is the error precision, so the reference adds diag(6) / s: a variance of 0.4 for s = 2.5
    // and of 1000 for s = 1e-3.
    for (const double s : {2.5, 1e-3}) {
        put("s", s);
        const arma::mat P = matinverse3(6, s, A, B);
        EXPECT_CLOSE(P, rtest::mat("solve(diag(6) / s + A %*% solve(B) %*% t(A))"),
                     within::ofwant(1e-8)) << s;
        EXPECT_SAME(P, P.t());
    }
    // one row, one effect: 1/(s2 + w^2/d)
    const arma::mat P1 = matinverse3(1, 1 / 0.4, one(3.0), one(2.0));
    // With w = 3, d = 2 and variance 0.4 this is 1 / (0.4 + 4.5), about 0.204.
    EXPECT_NEAR(P1(0, 0), 1 / (0.4 + 9.0 / 2.0), 1e-14);
}

TEST(PanelLikelihood, EqualsTheDenseMarginalLogLikelihood) {
    // the last entry of T and the two last rows of the data are not read
    const Panel p;
    const double want = rtest::num("dense_loglik(y, X, W, Tn, beta, s2, D)");
    // The -7 arguments stand where k and q go; the result must still match, so the dimensions have
    // to come from the matrices and not from these two counts.
    EXPECT_NEAR(likpanelg(p.y, p.n, p.X, -7, p.W, -7, p.T, p.beta, p.s2, p.D), want,
                1e-8 * std::abs(want));

    // no random effects: independent normals with variance s2
    const arma::mat W0(p.y.n_elem, 1, arma::fill::zeros);
    // A zero W removes the random effects from the covariance, so the value 0.3 given for D cannot
    // influence the result.
    EXPECT_NEAR(likpanelg(p.y, p.n, p.X, p.k, W0, 1, p.T, p.beta, p.s2, one(0.3)),
                rtest::num("r <- seq_len(sum(Tn)); sum(dnorm(y[r], X[r, ] %*% beta, sqrt(s2), "
                           "log = TRUE))"),
                1e-10);
    // no units
    EXPECT_EQ(likpanelg(p.y, 0, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, p.D), 0.0);
    // A negative unit count behaves like zero: the sum over units is empty and the result is
    // exactly 0.
    EXPECT_EQ(likpanelg(p.y, -2, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, p.D), 0.0);

    // other panels, each against its own dense reference
    struct Case {
        const char* name;
        std::string sizes, Wcols;
    };
    // Wcols picks columns of W and the matching rows and columns of D, so both keep the same
    // dimension. The unit of a single row and the unit of 40 rows cover the two extremes of size.
    const Case cases[] = {
        {"random intercept, unbalanced", "c(1, 4, 2, 7, 3)", "1"},
        {"intercept and slope, balanced", "c(3, 3, 3, 3)", "1:2"},
        {"one unit of one row", "1", "2"},
        {"one long unit", "40", "1:2"},
    };
    for (const Case& c : cases) {
        // Building the panel also replaces y, X, W, Tn and the parameters in R, so it has to come
        // before Wc and Dc are cut from them.
        const Panel f(11, c.sizes);
        rtest::eval("Wc <- W[, " + c.Wcols + ", drop = FALSE]; Dc <- D[" + c.Wcols + ", " +
                    c.Wcols + ", drop = FALSE]");
        const double ref = rtest::num("dense_loglik(y, X, Wc, Tn, beta, s2, Dc)");
        const double got =
            likpanelg(f.y, f.n, f.X, f.k, rtest::mat("Wc"), 1, f.T, f.beta, f.s2, rtest::mat("Dc"));
        EXPECT_NEAR(got, ref, 1e-8 * std::abs(ref)) << c.name;
    }
}

TEST(PanelLikelihood, PackedParametersUnpackToTheCovarianceFactor) {
    const Panel p;
    const arma::mat L{{1.3, 0.0}, {-0.002, 0.006}};  // factor of the covariance
    // L * L.t() is the covariance {{1.69, -0.0026}, {-0.0026, 0.00004}}; it is inverted because
    // likpanelg expects a precision.
    const arma::mat D = arma::inv(L * L.t());
    const double at = likpanelg(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.beta, 0.8, D);
    // beta, log s2, then L row by row with its diagonal as logarithms
    const arma::vec theta =
        arma::join_cols(p.beta, arma::vec{std::log(0.8), std::log(1.3), -0.002, std::log(0.006)});
    // Three coefficients, one log variance and three entries of L make seven parameters, in
    // general k + 1 + q(q + 1)/2. The logarithms on the diagonal let an optimiser move freely
    // while s2 and the diagonal of L stay positive.
    const double got = likpanelgformax(theta, p.y, p.n, p.X, p.k, p.W, p.q, p.T);
    EXPECT_NEAR(got, at, 1e-10 * std::abs(at));
    put("Lc", L);
    EXPECT_NEAR(got, rtest::num("dense_loglik(y, X, W, Tn, beta, 0.8, solve(Lc %*% t(Lc)))"),
                1e-8 * std::abs(at));
    // trailing parameters are ignored
    const arma::vec longer = arma::join_cols(theta, arma::vec{5.0, -3.0});
    EXPECT_EQ(likpanelgformax(longer, p.y, p.n, p.X, p.k, p.W, p.q, p.T), got);

    // one random effect
    const arma::mat W1 = p.W.col(0);
    // With q = 1 only five entries are needed, so the 9.0 is a trailing one. The standard
    // deviation 1.1 corresponds to the precision 1 / 1.21 passed below.
    const arma::vec theta1 = arma::join_cols(p.beta, arma::vec{std::log(0.8), std::log(1.1), 9.0});
    EXPECT_NEAR(likpanelgformax(theta1, p.y, p.n, p.X, p.k, W1, 1, p.T),
                likpanelg(p.y, p.n, p.X, p.k, W1, 1, p.T, p.beta, 0.8, one(1 / 1.21)),
                1e-10 * std::abs(at));
    EXPECT_EQ(likpanelgformax(theta, p.y, 0, p.X, p.k, p.W, p.q, p.T), 0.0);
}

TEST(PanelLikelihood, RandomInterceptFitOfLmer) {
    // REML = FALSE matters: the restricted likelihood is a different quantity and would not match
    // likpanelg. The group index g is built with rep, so the rows of a group are contiguous, as
    // the unit sizes in Tg require.
    rtest::eval(
        "set.seed(7); G <- 25; Tg <- sample(2:9, G, TRUE); g <- rep(seq_len(G), Tg);"
        "x <- runif(length(g), -500, 1500);"
        "yl <- 3 + 0.002 * x + rnorm(G, sd = 1.5)[g] + rnorm(length(g), sd = 0.8);"
        "fit <- suppressWarnings(lme4::lmer(yl ~ x + (1 | g), REML = FALSE));"
        "bl <- lme4::fixef(fit); s2l <- sigma(fit)^2;"
        "vb <- as.numeric(lme4::VarCorr(fit)$g); lmerll <- as.numeric(logLik(fit))");
    const arma::vec y = rtest::vec("yl");
    const arma::mat X = rtest::mat("cbind(1, x)");
    const arma::mat W(y.n_elem, 1, arma::fill::ones);
    const arma::Col<int> T = arma::conv_to<arma::Col<int>>::from(rtest::vec("Tg"));
    const double ll = likpanelg(y, 25, X, 2, W, 1, T, rtest::vec("bl"), rtest::num("s2l"),
                                one(1 / rtest::num("vb")));
    EXPECT_NEAR(ll, rtest::num("lmerll"), 1e-6);
    // the same through the packed form: log s2, log sd of the intercept
    const arma::vec theta = arma::join_cols(
        rtest::vec("bl"), arma::vec{std::log(rtest::num("s2l")), 0.5 * std::log(rtest::num("vb"))});
    // Half the log of the variance is the log standard deviation, the form in which the single
    // diagonal entry of the factor is packed.
    EXPECT_NEAR(likpanelgformax(theta, y, 25, X, 2, W, 1, T), rtest::num("lmerll"), 1e-6);
}

TEST(PanelLikelihood, Failures) {
    const Panel p;
    const arma::vec theta = arma::join_cols(p.beta, arma::vec{0.0, 0.0, 0.1, 0.0});
    const arma::uword N = p.y.n_elem;
    // Size and index errors surface as std::logic_error and numerical failures, such as a singular
    // matrix, as std::runtime_error. Here three units are announced but only two sizes are given.
    EXPECT_ERROR(likpanelg(p.y, 3, p.X, p.k, p.W, p.q, sizes({1, 1}), p.beta, p.s2, p.D),
                 std::logic_error, "Mat::operator(): index out of bounds");
    EXPECT_ERROR(likpanelg(p.y, 3, p.X, p.k, p.W, p.q, sizes({2, 0, 1}), p.beta, p.s2, p.D),
                 std::logic_error, "Col::rows(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(likpanelg(p.y, 2, p.X, p.k, p.W, p.q, sizes({2, -1}), p.beta, p.s2, p.D),
                 std::logic_error, "Col::rows(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(likpanelg(p.y, 1, p.X, p.k, p.W, p.q, sizes({int(N) + 1}), p.beta, p.s2, p.D),
                 std::logic_error, "Col::rows(): indices out of bounds or incorrectly used");
    // The unit's four rows exist in y but not in the shortened X, so the message names Mat::rows()
    // rather than Col::rows().
    EXPECT_ERROR(likpanelg(p.y, 1, p.X.head_rows(3), p.k, p.W, p.q, sizes({4}), p.beta, p.s2, p.D),
                 std::logic_error, "Mat::rows(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(likpanelg(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, one(1.0)),
                 std::logic_error, "addition: incompatible matrix dimensions: 1x1 and 2x2");
    EXPECT_ERROR(likpanelg(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2,
                           arma::mat(2, 2, arma::fill::zeros)),
                 std::runtime_error, "inv(): matrix is singular");
    // Unlike likpanelg, the packed form depends on k and q, since they decide where theta is
    // split; zero or negative counts therefore fail.
    EXPECT_ERROR(likpanelgformax(theta, p.y, p.n, p.X, 0, p.W, p.q, p.T), std::logic_error,
                 "Col::rows(): indices out of bounds or incorrectly used");
    for (const int q : {0, -2})
        EXPECT_ERROR(likpanelgformax(theta, p.y, p.n, p.X, p.k, p.W, q, p.T), std::logic_error,
                     "Col::rows(): indices out of bounds or incorrectly used");
    // Six entries are one short of the seven that k = 3 and q = 2 need.
    EXPECT_ERROR(likpanelgformax(theta.head(6), p.y, p.n, p.X, p.k, p.W, p.q, p.T),
                 std::logic_error, "Col::rows(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(matinverse3(3, 1.0, p.W.head_rows(4), p.D), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 3x3 and 4x4");
}

TEST(PanelUpdates, CoefficientUpdateEqualsTheDenseComputation) {
    const Panel p;
    const arma::vec b0{1.0, 0.0, -0.5};
    const arma::mat B0inv{{0.5, 0.01, 0.0}, {0.01, 4e4, 2.0}, {0.0, 2.0, 0.8}};
    // The update takes the prior as precision times mean, here (0.5, -0.99, -0.4).
    const arma::mat B0invb0 = B0inv * b0;
    put("B0inv", B0inv);
    put("B0invb0", B0invb0);
    rtest::eval("u <- dense_update(y, X, W, Tn, s2, D, B0invb0, B0inv)");
    arma::vec b1{9.0};
    const arma::mat untouched{{1.0, 2.0}, {3.0, 4.0}};
    arma::mat last = untouched;
    // The posterior precision is returned and the mean goes to b1, which starts with one element
    // and must come back with three. The last argument must keep its contents, and q = -4 must not
    // matter.
    const arma::mat B1inv =
        betapanelupdate_(p.y, p.n, p.X, p.k, p.W, -4, p.T, p.s2, p.D, B0invb0, B0inv, b1, last);
    EXPECT_CLOSE(B1inv, rtest::mat("u$P"), within::ofwant(1e-9));
    EXPECT_CLOSE(b1, rtest::vec("u$b"), within::ofwant(1e-9));
    EXPECT_SAME(last, untouched);

    // no random effects: B0inv + X'X/s2
    const arma::mat W0(p.y.n_elem, 1, arma::fill::zeros);
    // Only rows of the first n units enter the update, so X'X has to leave out the surplus rows at
    // the end of the data.
    const arma::uword rows = arma::accu(p.T.head(p.n));
    const arma::mat Xu = p.X.head_rows(rows);
    EXPECT_CLOSE(betapanelupdate_(p.y, p.n, p.X, p.k, W0, 1, p.T, p.s2, one(2.0), B0invb0, B0inv, b1, last),
                 B0inv + Xu.t() * Xu / p.s2, within::ofwant(1e-12));
    // no units: the prior
    const arma::mat P0 =
        betapanelupdate_(p.y, 0, p.X, p.k, p.W, p.q, p.T, p.s2, p.D, B0invb0, B0inv, b1, last);
    EXPECT_SAME(P0, B0inv);
    // The mean is obtained by a solve against B0inv, which recovers b0 only up to rounding; the
    // precision is compared without a tolerance.
    EXPECT_CLOSE(b1, b0, within::ofwant(1e-10));
    EXPECT_SAME(last, untouched);

    // k must be the number of columns of X
    EXPECT_ERROR(
        betapanelupdate_(p.y, p.n, p.X, 2, p.W, p.q, p.T, p.s2, p.D, B0invb0, B0inv, b1, last),
        std::logic_error, "addition: incompatible matrix dimensions: 2x2 and 3x3");
}

TEST(PanelUpdates, FailedCoefficientSolveLeavesTheMeanAlone) {
    const Panel p;
    arma::mat B0inv = arma::eye(3, 3);
    B0inv(1, 1) = arma::datum::nan;
    arma::vec b1{1.0, 2.0, 3.0};
    arma::mat last;
    // The NaN in the prior precision makes the solve fail. b1 may be assigned only after a
    // successful solve, so a caller that catches the error still has its previous mean.
    EXPECT_ERROR(betapanelupdate_(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.s2, p.D,
                                  arma::mat(3, 1, arma::fill::ones), B0inv, b1, last),
                 std::runtime_error, "solve(): solution not found");
    EXPECT_SAME(b1, (arma::vec{1.0, 2.0, 3.0}));
}

TEST(PanelUpdates, RandomEffectDrawsReplayInR) {
    const Panel p;
    struct Case {
        const char* name;
        arma::mat W, D;
    };
    // In the third case the off-diagonals of D change by 0.3 and -0.2. The mean uses them as they
    // are, while the factor sees their average, 0.05, on both sides.
    const Case cases[] = {
        {"intercept and slope", p.W, p.D},
        {"no random effects: draws from N(0, D^-1)", arma::mat(p.y.n_elem, 1, arma::fill::zeros),
         one(0.25)},
        // P_i not symmetric: the general solve for the mean, the factor of
        // (P_i + P_i')/2 for the draw
        {"D not symmetric", p.W, p.D + arma::mat{{0.0, 0.3}, {-0.2, 0.0}}},
    };
    for (const Case& c : cases) {
        put("Wc", c.W);
        put("Dc", c.D);
        // Each row starts with a different value, so a write to a wrong row after the units shows
        // up in the comparison with the copy.
        arma::vec Wb = arma::regspace(1.0, static_cast<double>(p.y.n_elem));
        const arma::vec before = Wb;
        rtest::eval("set.seed(31)");
        const arma::mat B = bipanelgen_(p.y, p.n, p.X, -9, c.W, static_cast<int>(c.W.n_cols), p.T,
                                        p.beta, p.s2, c.D, Wb);
        // For the upper factor U of P, backsolve(U, z) has covariance P^-1, which turns standard
        // normals into the conditional draw around bh. Normals are taken unit by unit, one per
        // column of W; another order would give different draws from the same seed.
        rtest::eval(
            "set.seed(31); e <- y - X %*% beta; Bw <- NULL; fit <- rep(NA, sum(Tn));"
            "for (u in units(Tn)) { Wi <- Wc[u, , drop = FALSE];"
            "  P <- Dc + crossprod(Wi) / s2; bh <- solve(P, crossprod(Wi, e[u]) / s2);"
            "  b <- bh + backsolve(chol((P + t(P)) / 2), rnorm(ncol(Wc)));"
            "  Bw <- cbind(Bw, b); fit[u] <- Wi %*% b }");
        EXPECT_CLOSE(B, rtest::mat("Bw"), within::ofwant(1e-10)) << c.name;
        const arma::uword rows = arma::accu(p.T.head(p.n));
        EXPECT_CLOSE(Wb.head(rows), rtest::vec("fit"), within::ofwant(1e-10)) << c.name;
        // rows after the units keep their values
        EXPECT_SAME(Wb.tail(Wb.n_elem - rows), before.tail(Wb.n_elem - rows)) << c.name;
        // The stream must have advanced by exactly q normals per unit, or later draws of a sampler
        // would no longer replay.
        EXPECT_TRUE(utest::seed_as_after("set.seed(31); rnorm(ncol(Wc) * length(Tn))")) << c.name;
    }

    // no units: q x 0, Wb and the stream untouched
    arma::vec Wb(p.y.n_elem, arma::fill::value(4.0));
    rtest::eval("set.seed(32)");
    const arma::mat B0 = bipanelgen_(p.y, 0, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, p.D, Wb);
    EXPECT_EQ(B0.n_rows, 2u);
    EXPECT_EQ(B0.n_cols, 0u);
    EXPECT_SAME(Wb, arma::vec(p.y.n_elem, arma::fill::value(4.0)));
    EXPECT_TRUE(utest::seed_as_after("set.seed(32)"));
}

TEST(PanelUpdates, RandomEffectDrawsHaveTheConditionalMoments) {
    // the conditional moments of b_i given y from the joint normal of (b_i, y_i)
    const Panel p(8, "c(2, 5, 1)");
    rtest::eval("mom <- dense_bcond(y, X, W, Tn, beta, s2, D)");
    const int R = 10000;
    arma::cube draws(2, 3, R);
    arma::vec Wb(p.y.n_elem);
    rtest::eval("set.seed(41)");
    for (int r = 0; r < R; ++r)
        draws.slice(r) = bipanelgen_(p.y, 3, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, p.D, Wb);
    for (int i = 0; i < 3; ++i) {
        // Fixing the unit leaves a 2 x 1 x R block, which Armadillo converts to a 2 x R matrix
        // with one draw per column; arma::cov needs draws in rows, hence the transpose below.
        const arma::mat Bi = draws(arma::span::all, arma::span(i), arma::span::all);
        const arma::vec m = rtest::vec("mom[[" + std::to_string(i + 1) + "]]$m");
        const arma::mat V = rtest::mat("mom[[" + std::to_string(i + 1) + "]]$V");
        const arma::vec mean = arma::mean(Bi, 1);
        const arma::mat C = arma::cov(Bi.t());
        for (arma::uword j = 0; j < 2; ++j) {
            // The bound is four standard errors of a mean of R draws; with V(j, j) = 1 it would be
            // 0.04.
            EXPECT_LT(std::abs(mean(j) - m(j)), 4.0 * std::sqrt(V(j, j) / R)) << i << j;
            // The relative error of a normal sample variance is about sqrt(2 / R) = 0.014, so 0.06
            // allows a little over four standard errors.
            EXPECT_LT(std::abs(C(j, j) / V(j, j) - 1.0), 0.06) << i << j;
        }
        const double rho = C(0, 1) / std::sqrt(C(0, 0) * C(1, 1));
        const double want = V(0, 1) / std::sqrt(V(0, 0) * V(1, 1));
        // The standard error of a sample correlation is at most about 1 / sqrt(R) = 0.01, so this
        // is again at least four of them.
        EXPECT_LT(std::abs(rho - want), 0.04) << i;
    }
}

TEST(PanelUpdates, FailedDrawLeavesTheFittedRowsAlone) {
    // the last unit does not fit into Wb: the units before it are not written
    const Panel p;
    const arma::uword rows = arma::accu(p.T.head(p.n));
    // Wb is one row too short, so only the last unit overruns it; the -1 values would reveal fits
    // of earlier units written before the failure.
    arma::vec Wb(rows - 1, arma::fill::value(-1.0));
    EXPECT_ERROR(bipanelgen_(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, p.D, Wb),
                 std::logic_error, "Col::rows(): indices out of bounds or incorrectly used");
    EXPECT_SAME(Wb, arma::vec(rows - 1, arma::fill::value(-1.0)));
    // a P_i that is not positive definite fails at its factor, before its draw
    rtest::eval("set.seed(33)");
    // The large negative multiple of D outweighs the data term, so the factorisation fails. The
    // seed check below requires that no normal has been consumed by then.
    EXPECT_ERROR(bipanelgen_(p.y, p.n, p.X, p.k, p.W, p.q, p.T, p.beta, p.s2, -1e6 * p.D, Wb),
                 std::runtime_error, "chol(): decomposition failed");
    EXPECT_SAME(Wb, arma::vec(rows - 1, arma::fill::value(-1.0)));
    EXPECT_TRUE(utest::seed_as_after("set.seed(33)"));
    // q must be the number of columns of W
    arma::vec Wc(p.y.n_elem, arma::fill::zeros);
    // Wc has full length here, so the failure comes from q alone: three rows are reserved per
    // unit, but W yields two effects.
    EXPECT_ERROR(bipanelgen_(p.y, p.n, p.X, p.k, p.W, 3, p.T, p.beta, p.s2, p.D, Wc),
                 std::logic_error,
                 "copy into submatrix: incompatible matrix dimensions: 3x1 and 2x1");
    EXPECT_SAME(Wc, arma::vec(p.y.n_elem, arma::fill::zeros));
}

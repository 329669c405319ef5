#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "close.h"
#include "expect_error.h"
#include "fixtures.h"
#include "updates/updates.h"

using rtest::put;
using utest::seed_as_after;

namespace {

// Probit utilities drawn after set.seed(seed), with y, m, w and the
// uniforms u that the draw consumed left in R.
arma::vec probit_draw(const arma::vec& y, const arma::vec& m, const arma::vec& w, int seed) {
    put("y", y);
    put("m", m);
    put("w", w);
    const std::string set = "set.seed(" + std::to_string(seed) + ")";
    rtest::eval(set);
    const arma::vec z = zgenbinprobit_(y, static_cast<int>(y.n_elem), m, w);
    EXPECT_TRUE(seed_as_after(set + "; u <- runif(length(y))"));
    return z;
}

}  // namespace

TEST(Latent, ProbitUtilitiesReplayInverseCdfInR) {
    const arma::vec y{1, 0, 1, 0, 1, 0};
    const arma::vec z =
        probit_draw(y, {0.3, -1.2, 2.0, 0.8, -0.5, 0.0}, {1.0, 0.5, 2.0, 1.5, 0.8, 1.0}, 41);
    EXPECT_CLOSE(z, rtest::vec("F <- pnorm(-m * w); qnorm(u * F * (1 - 2 * y) + (F + u) * y) / w + m"),
                 within::ofwant(1e-12));
    EXPECT_SAME(z > 0, y == 1);

    // every response 1 at m = 0, w = 1: half-normal draws
    const arma::vec h = probit_draw(arma::vec(4, arma::fill::ones), arma::vec(4, arma::fill::zeros),
                                    arma::vec(4, arma::fill::ones), 42);
    EXPECT_CLOSE(h, rtest::vec("qnorm(0.5 + 0.5 * u)"), within::ofwant(1e-14));
}

TEST(Latent, FarPredictorsGiveFiniteUtilitiesOnTheRightSide) {
    // m * w far on the other side of zero from the response: Phi(-m w) rounds
    // to 1 (y = 1) or to 0 (y = 0); the moderate ones stay on the formula
    const arma::vec y{1, 1, 0, 0, 1, 0};
    const arma::vec z =
        probit_draw(y, {-10.0, -20.0, 45.0, 30.0, -1.0, 0.5}, {1.0, 2.0, 1.0, 2.0, 1.0, 1.0}, 43);
    EXPECT_TRUE(z.is_finite());
    EXPECT_SAME(z > 0, y == 1);
    rtest::eval(
        "t <- m * w; F <- pnorm(-t);"
        "part <- qnorm(u * F * (1 - 2 * y) + (F + u) * y) / w + m;"
        "tail <- ifelse(y == 1, qnorm(log1p(-u) + pnorm(t, log.p = TRUE), lower.tail = FALSE, "
        "log.p = TRUE),"
        "               qnorm(log(u) + pnorm(t, lower.tail = FALSE, log.p = TRUE), log.p = TRUE)) "
        "/ w + m;"
        "want <- ifelse(is.finite(part), part, tail)");
    EXPECT_EQ(rtest::num("sum(!is.finite(part))"), 4.0);
    EXPECT_CLOSE(z, rtest::vec("want"), within::ofwant(1e-10));
}

// Responses 1 with predictors 7 to 8.5 standard deviations below zero:
// 1 - Phi(-m w) is 1e-12 to 1e-17, the point of (F, 1) would keep only a
// few digits of it (draws bunched on a few values, some below zero); the
// draws are the exact truncated normal's, through the upper tail.
TEST(Latent, ResponsesOneFarBelowKeepTheirDigits) {
    const arma::vec t = arma::repmat(arma::vec{-7.0, -7.3, -7.6, -8.0, -8.5}, 40, 1);
    const arma::vec y(t.n_elem, arma::fill::ones), w(t.n_elem, arma::fill::value(2.0));
    const arma::vec z = probit_draw(y, t / 2.0, w, 45);
    EXPECT_TRUE(arma::all(z > 0));
    const arma::vec want = rtest::vec(
        "qnorm(log1p(-u) + pnorm(m * w, log.p = TRUE), lower.tail = FALSE, log.p = TRUE) / w + m");
    EXPECT_CLOSE(z, want, within::ofwant(1e-12));
    // and as many distinct values as draws
    EXPECT_EQ(arma::unique(z).eval().n_elem, z.n_elem);
}

TEST(Latent, StudentLinkReplaysInR) {
    const arma::vec y{1, 0, 1, 0, 1, 0};
    const arma::vec m{0.3, -1.2, 2.0, 0.8, -1e6, 1e120};  // the last two in the far tails
    put("y", y);
    put("m", m);
    rtest::eval("set.seed(44)");
    const arma::vec z = zgenbintprobit_(y, 6, m, 3.0);
    rtest::eval(
        "set.seed(44); u <- runif(6); F <- pt(-m, 3); part <- m + qt(u * F * (1 - 2 * y) + (F + u) "
        "* y, 3);"
        "tail <- m + ifelse(y == 1,"
        "  qt(log1p(-u) + pt(m, 3, log.p = TRUE), 3, lower.tail = FALSE, log.p = TRUE),"
        "  qt(log(u) + pt(m, 3, lower.tail = FALSE, log.p = TRUE), 3, log.p = TRUE));"
        "want <- ifelse(is.finite(part), part, tail)");
    EXPECT_EQ(rtest::num("sum(!is.finite(part))"), 2.0);
    EXPECT_CLOSE(z, rtest::vec("want"), within::ofwant(1e-10));
    EXPECT_TRUE(z.is_finite());
    EXPECT_SAME(z > 0, y == 1);

    // with very many degrees of freedom the draws are the probit ones
    const arma::vec mm = m.head(4), yy = y.head(4);
    rtest::eval("set.seed(45)");
    const arma::vec zt = zgenbintprobit_(yy, 4, mm, 1e12);
    rtest::eval("set.seed(45)");
    const arma::vec zn = zgenbinprobit_(yy, 4, mm, arma::vec(4, arma::fill::ones));
    EXPECT_CLOSE(zt, zn, within::ofwant(1e-6));
}

TEST(Latent, SizeErrorsAndWhenTheyCome) {
    const arma::vec y{1, 0, 1}, m{0.1, 0.2, 0.3}, w{1, 1, 1};
    // the operation named depends on which operand of the formula is sized first
    const auto size_error = [](auto f) {
        const std::string msg = thrown<std::logic_error>(f);
        return msg.find(": incompatible matrix dimensions: ") != std::string::npos;
    };
    rtest::eval("set.seed(46)");
    EXPECT_ERROR(zgenbinprobit_(y, 3, m, w.head(2)), std::logic_error,
                 "element-wise multiplication: incompatible matrix dimensions: 3x1 and 2x1");
    EXPECT_TRUE(seed_as_after("set.seed(46)"));
    EXPECT_TRUE(size_error([&] { zgenbinprobit_(y, 2, m, w); }));
    EXPECT_TRUE(seed_as_after("set.seed(46); runif(2)"));
    EXPECT_TRUE(size_error([&] { zgenbinprobit_(y.head(2), 3, m, w); }));
    rtest::eval("set.seed(47)");
    EXPECT_TRUE(size_error([&] { zgenbintprobit_(y, 4, m, 5.0); }));
    EXPECT_TRUE(seed_as_after("set.seed(47); runif(4)"));
}

namespace {

// A 4-dimensional normal with a full precision matrix.
struct Mvn {
    arma::vec mu{0.5, -0.3, 1.0, 0.2};
    arma::mat P{
        {2.0, 0.6, -0.3, 0.1}, {0.6, 1.5, 0.4, 0.0}, {-0.3, 0.4, 1.8, 0.5}, {0.1, 0.0, 0.5, 1.2}};
    arma::vec x{1.0, 2.0, -1.0, 0.5};
    arma::mat S;  // not read

    Mvn() {
        put("mu", mu);
        put("P", P);
        put("x", x);
        rtest::eval(
            "cond <- function(x, k) { S <- solve(P); o <- setdiff(1:4, k);"
            "  A <- S[k, o] %*% solve(S[o, o]);"
            "  c(mu[k] + A %*% (x[o] - mu[o]), sqrt(S[k, k] - A %*% S[o, k])) }");
    }
};

}  // namespace

TEST(Latent, ConditionalMomentsOfOneComponent) {
    const Mvn d;
    for (int j = 1; j <= 4; ++j) {
        double mean, sd;
        EXPECT_EQ(fcdn_(d.x, d.mu, d.S, d.P, j, mean, sd), j - 1);
        EXPECT_CLOSE((arma::vec{mean, sd}), rtest::vec("cond(x, " + std::to_string(j) + ")"),
                     within::ofwant(1e-12));
    }
    // a diagonal precision: the other components do not matter
    double mean, sd;
    fcdn_(d.x, d.mu, d.S, arma::diagmat(arma::vec{1, 4, 9, 16}), 3, mean, sd);
    EXPECT_EQ(mean, 1.0);
    EXPECT_DOUBLE_EQ(sd, 1.0 / 3.0);
    EXPECT_EQ(fcdn_(d.x, arma::vec{7.0}, d.S, arma::mat(1, 1, arma::fill::value(4.0)), 1, mean, sd),
              0);
    EXPECT_EQ(mean, 7.0);
    EXPECT_EQ(sd, 0.5);
    const char* shed = "Col::shed_row(): index out of bounds";
    EXPECT_ERROR(fcdn_(d.x, d.mu, d.S, d.P, 0, mean, sd), std::out_of_range, shed);
    EXPECT_ERROR(fcdn_(d.x, d.mu, d.S, d.P, 5, mean, sd), std::out_of_range, shed);
    EXPECT_ERROR(fcdn_(d.x, d.mu, d.S, d.P, std::numeric_limits<int>::min(), mean, sd),
                 std::out_of_range, shed);
    EXPECT_ERROR(fcdn_(d.x.head(2), d.mu, d.S, d.P, 1, mean, sd), std::out_of_range,
                 "Mat::operator(): index out of bounds");
}

TEST(Latent, TobitRedrawsCensoredComponentsInListOrder) {
    const Mvn d;
    const arma::vec cens{3.7, 1.0};  // positions 3 and 1, truncated toward zero
    const arma::vec zstar{-0.4, 2.0, -1.1, 0.5};
    put("zstar", zstar);
    double lnord = 1.5;
    rtest::eval("set.seed(48)");
    const arma::mat z = zigenmvtobit_(d.x, cens, d.mu, d.S, d.P, zstar, 1, lnord);
    rtest::eval(
        "set.seed(48); zz <- x; ord <- 1.5;"
        "for (k in c(3, 1)) { cm <- cond(zz, k); p0 <- pnorm(-cm[1] / cm[2]);"
        "  zz[k] <- cm[2] * qnorm(runif(1) * p0) + cm[1];"
        "  ord <- ord + dnorm(zstar[k], cm[1], cm[2], log = TRUE) - log(p0) }");
    EXPECT_EQ(arma::size(z), arma::size(4, 1));
    EXPECT_CLOSE(z, rtest::vec("zz"), within::ofwant(1e-12));
    EXPECT_NEAR(lnord, rtest::num("ord"), 1e-12);
    EXPECT_TRUE(z(0) <= 0 && z(2) <= 0);
    EXPECT_EQ(z(1), d.x(1));
    EXPECT_EQ(z(3), d.x(3));

    // flag other than 1: same draws, lnord untouched
    double untouched = 2.5;
    rtest::eval("set.seed(48)");
    const arma::mat z0 = zigenmvtobit_(d.x, cens, d.mu, d.S, d.P, arma::vec(), 0, untouched);
    EXPECT_SAME(z0, z);
    EXPECT_EQ(untouched, 2.5);

    // no censored positions: nothing drawn, nothing changed
    rtest::eval("set.seed(49)");
    const arma::mat same = zigenmvtobit_(d.x, arma::vec(), d.mu, d.S, d.P, zstar, 1, untouched);
    EXPECT_SAME(same, d.x);
    EXPECT_EQ(untouched, 2.5);
    EXPECT_TRUE(seed_as_after("set.seed(49)"));
}

TEST(Latent, TobitFarAboveZeroStaysFinite) {
    // conditional mean 60 standard deviations above the truncation point
    const arma::mat P(1, 1, arma::fill::ones);
    double lnord = 0.0;
    rtest::eval("set.seed(50)");
    const arma::mat z = zigenmvtobit_(arma::vec{5.0}, arma::vec{1.0}, arma::vec{60.0}, P, P,
                                      arma::vec{-0.01}, 1, lnord);
    EXPECT_TRUE(std::isfinite(z(0)) && z(0) <= 0.0);
    EXPECT_NEAR(
        z(0),
        rtest::num(
            "set.seed(50); qnorm(log(runif(1)) + pnorm(-60, log.p = TRUE), log.p = TRUE) + 60"),
        1e-10);
    EXPECT_NEAR(lnord, rtest::num("dnorm(-0.01, 60, 1, log = TRUE) - pnorm(-60, log.p = TRUE)"),
                1e-10);
}

// Why the t link's degrees of freedom stop at 0.2: a latent t(nu) draw on a
// half-line passes the largest double with probability 2 F_nu(-1.8e308), in
// R pt(), which below the bound comes within reach (5.5e-6 at nu = 0.017,
// where t-link fits of the 60-observation fixture began to fail) and at
// it is 1.7e-62.
TEST(Latent, TLinkDrawsPassTheLargestDoubleBelowTheDegreesOfFreedomBound) {
    const arma::uword n = 50000;
    const arma::vec y(n, arma::fill::ones), m(n, arma::fill::zeros);
    rtest::eval("set.seed(5)");
    for (double nu : {0.01, 0.2}) {
        const arma::vec z = zgenbintprobit_(y, static_cast<int>(n), m, nu);
        const double over = static_cast<double>(arma::accu(z > 1.7e308 || z != z)),
                     p = rtest::num("2 * pt(-.Machine$double.xmax, " + std::to_string(nu) + ")");
        if (nu < 0.2) {
            // n p is about 40, with a Poisson sd of about 6
            EXPECT_GT(over, n * p - 25.0) << over << " " << n * p;
            EXPECT_LT(over, n * p + 25.0) << over << " " << n * p;
        } else {
            EXPECT_LT(p, 1e-61);
            EXPECT_EQ(over, 0.0);
        }
    }
}

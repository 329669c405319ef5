/*
 * Checks four coefficient updates against a plain dense computation, where the posterior precision
 * is the data precision plus the prior precision and the mean solves that matrix against the
 * summed right-hand sides. One fixture runs a script in R and copies the results to C++, so both
 * sides use the same inputs, and a test has to build it before evaluating R text that names them.
 * The updates are compared with R, then with one another, and finally given arguments whose sizes
 * disagree.
 */
#include <gtest/gtest.h>

#include "../updates/fixtures.h"
#include "close.h"
#include "distributions/distributions.h"
#include "param/param.h"
#include "toolkit/toolkit.h"
#include "values.h"

using rtest::put;

namespace {
using kvtest::one;
}  // namespace

namespace {

// A multivariate regression with a = 3 regressors (one on a large range) and
// d = 2 equations; in R: A, v, B, m0, p, P0, C, D and the Kronecker forms.
struct Kron {
    // v stacks X'Y column by column: entries 1 to 3 belong to the first equation, 4 to 6 to the
    // second. That order requires the equation matrix on the left in kronecker(B, A).
    arma::mat A, B, C, D, P0;
    arma::vec v, m0, p;
    Kron() {
        rtest::eval(
            "set.seed(31); n <- 40; Xk <- cbind(1, runif(n, -500, 1500), rnorm(n));"
            "Yk <- Xk %*% matrix(c(1, 0.002, -1, 0.5, -0.001, 2), 3) + matrix(rnorm(2 * n), n);"
            "A <- crossprod(Xk); v <- c(crossprod(Xk, Yk)); B <- matrix(c(2, 0.6, 0.6, 1.5), 2);"
            "m0 <- c(0.5, -1, 2, 0, 1, -0.3); p <- c(1, 3, 0.5, 2, 0.1, 4);"
            "C <- crossprod(matrix(rnorm(9), 3)) + diag(3); D <- matrix(c(1, 0.2, 0.2, 0.7), 2);"
            "P0 <- crossprod(matrix(rnorm(36), 6)) + diag(6)");
        A = rtest::mat("A");
        B = rtest::mat("B");
        C = rtest::mat("C");
        D = rtest::mat("D");
        P0 = rtest::mat("P0");
        v = rtest::vec("v");
        m0 = rtest::vec("m0");
        p = rtest::vec("p");
    }
};

}  // namespace

TEST(KronUpdates, AgreeWithDenseKroneckerAndSolveInR) {
    const Kron k;
    struct Case {
        const char* name;
        vekupdate got;
        const char* precision;
        const char* rhs;
    };
    // Bregupdate_ takes the prior as precision times mean, hence P0 * m0, while the diagonal and
    // Kronecker versions take m0 itself and the rhs strings apply the precision.
    const Case cases[] = {
        {"full prior", Bregupdate_(k.v, k.A, 3, k.B, k.P0 * k.m0, k.P0), "kronecker(B, A) + P0",
         "kronecker(B, diag(3)) %*% v + P0 %*% m0"},
        {"diagonal prior", Bregupdate1_(k.v, k.A, 3, k.B, k.m0, 2.5, k.p),
         "kronecker(B, A) + diag(2.5 * p)", "kronecker(B, diag(3)) %*% v + 2.5 * p * m0"},
        {"Kronecker prior", Bregupdate3_(k.v, k.A, 3, k.B, k.m0, k.C, k.D),
         "kronecker(B, A) + kronecker(D, C)",
         "kronecker(B, diag(3)) %*% v + kronecker(D, C) %*% m0"},
    };
    for (const Case& c : cases) {
        const arma::mat P = rtest::mat(c.precision);
        EXPECT_CLOSE(c.got.B1inv, P, within::ofwant(1e-12)) << c.name;
        EXPECT_CLOSE(c.got.b1, rtest::vec(std::string("solve(") + c.precision + ", " + c.rhs + ")"),
                     within::ofwant(1e-10))
            << c.name;
        EXPECT_TRUE(c.got.vec2.is_empty()) << c.name;
    }
}

TEST(KronUpdates, SpecialPriorsEqualTheFullPriorForm) {
    const Kron k;
    const arma::vec sp = 2.5 * k.p;
    const vekupdate d1 = Bregupdate1_(k.v, k.A, 3, k.B, k.m0, 2.5, k.p);
    // Here 2.5 * p is (2.5, 7.5, 1.25, 5, 0.25, 10), so the full form receives (1.25, -7.5, 2.5,
    // 0, 0.25, -3) as its prior vector.
    const vekupdate f1 = Bregupdate_(k.v, k.A, 3, k.B, sp % k.m0, arma::diagmat(sp));
    EXPECT_SAME(d1.B1inv, f1.B1inv);
    EXPECT_CLOSE(d1.b1, f1.b1, within::ofwant(1e-12));

    const arma::mat P = arma::kron(k.D, k.C);
    const vekupdate d3 = Bregupdate3_(k.v, k.A, 3, k.B, k.m0, k.C, k.D);
    const vekupdate f3 = Bregupdate_(k.v, k.A, 3, k.B, P * k.m0, P);
    EXPECT_SAME(d3.B1inv, f3.B1inv);
    EXPECT_CLOSE(d3.b1, f3.b1, within::ofwant(1e-12));

    // one equation: A + P0 and v + c
    const arma::vec v1 = k.v.head(3), c1{0.3, -2.0, 1.0};
    const arma::mat P01 = k.C;
    // With B = 1 the Kronecker product is A and v1 stays unscaled; c1 is already precision times
    // mean, so it is added as it stands.
    const vekupdate single = Bregupdate_(v1, k.A, 3, one(1.0), c1, P01);
    EXPECT_SAME(single.B1inv, k.A + P01);
    EXPECT_CLOSE(single.b1, arma::vec(arma::solve(k.A + P01, v1 + c1)), within::ofwant(1e-12));
}

TEST(KronUpdates, ScalarDataMatrixFormAgreesWithTheKroneckerFormAtAScalarPrecision) {
    // u = X'y of one equation, s its error precision
    const Kron k;
    const arma::vec u = k.v.head(3), m0 = k.m0.head(3), p = k.p.head(3);
    const double s = 0.8, lam = 3.0;
    // The scalar s multiplies both A and u, and the prior adds diag(3, 9, 1.5), which is 3 times
    // the first three entries of p.
    const vekupdate two = Bregupdate2_(u, s, k.A, m0, lam, p);
    const vekupdate kr = Bregupdate1_(u, k.A, 3, one(s), m0, lam, p);
    EXPECT_CLOSE(two.B1inv, kr.B1inv, within::ofwant(1e-14));
    EXPECT_CLOSE(two.b1, kr.b1, within::ofwant(1e-12));
    put("u", u);
    EXPECT_CLOSE(two.b1, rtest::vec("solve(0.8 * A + diag(3 * p[1:3]), 0.8 * u + 3 * p[1:3] * m0[1:3])"),
                 within::ofwant(1e-10));
    EXPECT_TRUE(two.vec2.is_empty());
}

TEST(KronUpdates, SizeMismatchesRaiseTheLibraryErrors) {
    const Kron k;
    // Only std::logic_error counts as the expected failure; another exception type leaves the
    // lambda and fails the test, and a normal return gives false.
    auto fails = [](auto f) {
        try {
            f();
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(fails([&] { Bregupdate_(k.v, k.A, 3, k.B, k.m0, k.C); }));
    EXPECT_TRUE(fails([&] { Bregupdate1_(k.v, k.A, 3, k.B, k.m0.head(4), 1.0, k.p); }));
    EXPECT_TRUE(fails([&] { Bregupdate_(k.v.head(5), k.A, 3, k.B, k.m0, k.P0); }));
    // m0 has six entries here but p and u have three.
    EXPECT_TRUE(fails([&] { Bregupdate2_(k.v.head(3), 1.0, k.A, k.m0, 1.0, k.p.head(3)); }));
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
// Every point an objective is called at, in order, with the setting sf it saw.
std::vector<arma::vec> points;
std::vector<double> seen_sf;
void reset() {
    points.clear();
    seen_sf.clear();
}

// exp(0.3 x0) sin(x1) + x2^3 / (1 + x0^2) + sf x'x; it scribbles on its
// copy of the settings, which must not reach the next call
double smooth(arma::vec x, vekcsa s) {
    points.push_back(x);
    seen_sf.push_back(s.sf);
    const double v = std::exp(0.3 * x(0)) * std::sin(x(1)) + std::pow(x(2), 3) / (1 + x(0) * x(0)) +
                     s.sf * arma::dot(x, x);
    s.sf = -99;
    s.mat1.reset();
    return v;
}
const char* const smooth_r =
    "smooth <- function(x) exp(0.3 * x[1]) * sin(x[2]) + x[3]^3 / (1 + x[1]^2) + 0.25 * sum(x^2)";

// x' A x / 2 with A in the settings record
double quadform(arma::vec x, vekcsa s) {
    points.push_back(x);
    return 0.5 * arma::as_scalar(x.t() * s.mat1 * x);
}

// b'Mb/2 + sum exp(b/10) + sum(b % c(idx)): c carries the base values of b
double part(arma::vec b, arma::vec c, arma::Col<unsigned int> idx, arma::mat M) {
    points.push_back(b);
    const arma::vec cb = c.elem(idx);
    return 0.5 * arma::as_scalar(b.t() * M * b) + arma::accu(arma::exp(0.1 * b)) + arma::dot(b, cb);
}
// reads its parameters only from c
double onlyc(arma::vec b, arma::vec c, arma::Col<unsigned int> idx, arma::mat) {
    points.push_back(b);
    const arma::vec cb = c.elem(idx);
    return arma::dot(cb, cb);
}
double partquad(arma::vec b, arma::vec, arma::Col<unsigned int>, arma::mat M) {
    points.push_back(b);
    return 0.5 * arma::as_scalar(b.t() * M * b);
}

// exp(X theta) - y % (X theta), one value per row of X
arma::vec poissonlike(arma::vec& y, arma::mat& X, arma::vec& theta) {
    points.push_back(theta);
    const arma::vec eta = X * theta;
    return arma::exp(eta) - y % eta;
}
// one value fewer at every perturbed point
arma::vec shrinking(arma::vec& y, arma::mat&, arma::vec& theta) {
    points.push_back(theta);
    return points.size() == 1 ? y : arma::vec(y.head(y.n_elem - 1));
}

double sumsq(arma::vec x, vekcsa) {
    points.push_back(x);
    return arma::dot(x, x);
}

vekcsa settings() {
    vekcsa s;
    s.sf = 0.25;
    s.mat1 = arma::mat{{1, 2}, {3, 4}};
    return s;
}

const char* const oob = "Mat::operator(): index out of bounds";
}  // namespace

TEST(Vekcsa, SettingsFromList) {
    rtest::eval("opts <- list(ns = 5L, sf = 1.5, trf = 2L, it = 3, cs = 4.5, epsln = 1e-6, sl = 0.1,"
                "mr = 6.9, co = TRUE, printi = -8, extra = 'x')");
    const vekcsa s = makevekcsaoptfromlist_(Rcpp::List(rtest::eval("opts")));
    EXPECT_EQ(s.sf, 1.5);
    EXPECT_EQ(s.trf, 2.0);
    EXPECT_EQ(s.it, 3.0);
    EXPECT_EQ(s.cs, 4.5);
    EXPECT_EQ(s.cs2, 4.5);
    EXPECT_EQ(s.epsln, 1e-6);
    EXPECT_EQ(s.sl, 0.1);
    EXPECT_EQ(s.ns, 5);
    EXPECT_EQ(s.mr, 6);  // as R's as.integer
    EXPECT_EQ(s.co, 1);
    EXPECT_EQ(s.printi, -8);
    for (double d : {s.d1, s.d2, s.d3, s.d4, s.d5}) EXPECT_EQ(d, 0.0);
    for (const arma::mat* m : {&s.mat1, &s.mat2, &s.mat3, &s.mat4, &s.mat5, &s.mat6, &s.mat7, &s.mat8})
        EXPECT_TRUE(m->is_empty());
    for (const arma::vec* v : {&s.vec1, &s.vec2, &s.vec3, &s.vec4, &s.vec5, &s.vec6, &s.vec7, &s.vec8, &s.vec9})
        EXPECT_TRUE(v->is_empty());
    EXPECT_TRUE(s.row1.is_empty());

    struct Bad {
        const char* list;
        const char* message;
    };
    const Bad bad[] = {
        {"unname(opts)", "Object was created without names."},
        {"opts[names(opts) != 'sl']", "Index out of bounds: [index='sl']."},
        {"modifyList(opts, list(it = c(1, 2)))", "Expecting a single value: [extent=2]."},
        {"modifyList(opts, list(co = 'a'))", "Not compatible with requested type: [type=character; target=integer]."},
        {"modifyList(opts, list(sf = 'a'))", "Not compatible with requested type: [type=character; target=double]."},
    };
    for (const Bad& b : bad) {
        const Rcpp::List opts(rtest::eval(b.list));
        try {
            makevekcsaoptfromlist_(opts);
            ADD_FAILURE() << "no error for " << b.list;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), b.message) << b.list;
        }
    }
}

TEST(Derivatives, GradientsAndHessianMatchNumDeriv) {
    rtest::eval(smooth_r);
    rtest::eval("suppressPackageStartupMessages(library(numDeriv))");
    // A forward-difference Hessian is H + (h_i T_iij + h_j T_ijj) / 2 + O(h^2),
    // T the third derivatives: with steps of about 2% this first-order term is
    // what sets it apart from the Richardson Hessian.
    rtest::eval("hess1 <- function(f, x) { n <- length(x); h <- 0.018227016243376828 * pmax(abs(x), 0.01);"
                "  H <- hessian(f, x); T <- array(jacobian(function(z) c(hessian(f, z)), x), c(n, n, n));"
                "  for (i in 1:n) for (j in 1:n) H[i, j] <- H[i, j] + (h[i] * T[i, j, i] + h[j] * T[i, j, j]) / 2;"
                "  H }");
    const vekcsa s = settings();
    const double eps = 2.220446049250313e-16;
    for (const arma::vec& x : {arma::vec{0.7, -1.3, 2.5}, arma::vec{0, 0.4, -2.5}, arma::vec{-3, 12, 0.005},
                               arma::vec{0.2, 2, 40}}) {
        rtest::assign("x", Rcpp::wrap(x));
        const arma::vec want = rtest::vec("grad(smooth, drop(x))");
        reset();
        const arma::vec g = gradp_(smooth, x, s);
        EXPECT_EQ(points.size(), 1 + x.n_elem);
        // truncation of order 1e-8 relative, and the rounding of f over the step
        const double f0 = std::abs(rtest::num("smooth(drop(x))"));
        for (arma::uword i = 0; i < 3; ++i) {
            const double h = 1e-8 * std::max(std::abs(x(i)), 0.01);
            EXPECT_NEAR(g(i), want(i), 1e-6 * std::abs(want(i)) + 8 * eps * (f0 + 1) / h) << x.t() << i;
        }
        // the row forms give the same numbers
        arma::rowvec gr(3);
        gradp_(gr, smooth, x, s);
        EXPECT_SAME(gr, g.t());
        arma::rowvec gi(2);
        reset();
        gradp_(gi, smooth, x, s, arma::Col<unsigned int>{2, 0});
        EXPECT_EQ(points.size(), 3u);
        EXPECT_SAME(gi, (arma::rowvec{g(2), g(0)}));

        const arma::mat Hwant = rtest::mat("hess1(smooth, drop(x))");
        arma::mat H(4, 4, arma::fill::value(7.0));
        reset();
        hessp_(H, smooth, x, s);
        EXPECT_EQ(points.size(), 1u + 3 + 6);
        const arma::mat H3 = H(arma::span(0, 2), arma::span(0, 2));
        EXPECT_LT(arma::abs(H3 - Hwant).max() / std::max(arma::abs(Hwant).max(), 1.0), 0.01) << H3 << Hwant;
        EXPECT_TRUE(H.is_symmetric(0));
        // only the leading block is written
        EXPECT_SAME(H.col(3), arma::vec(H.n_rows, arma::fill::value(7.0)));
        EXPECT_SAME(H.row(3), arma::rowvec(H.n_cols, arma::fill::value(7.0)));
        arma::mat Hi(2, 2);
        reset();
        hessp_(Hi, smooth, x, s, arma::Col<unsigned int>{0, 2});
        EXPECT_EQ(points.size(), 1u + 2 + 3);
        EXPECT_CLOSE(Hi, H(arma::uvec{0, 2}, arma::uvec{0, 2}), within::rel(1e-9));
    }
    // every call saw the settings as given, whatever its predecessor did to its copy
    for (double sf : seen_sf) EXPECT_EQ(sf, 0.25);
}

TEST(Derivatives, HessiansExactForQuadratics) {
    // forward differences of a quadratic carry no truncation error: what is
    // left is the rounding of f over h_i h_j
    rtest::eval("set.seed(3); A <- crossprod(matrix(rnorm(20), 5)) - diag(4); x <- c(0, 30, -0.004, 2)");
    vekcsa s;
    s.mat1 = rtest::mat("A");
    const arma::vec x = rtest::vec("x");
    arma::vec h(4);
    for (arma::uword i = 0; i < 4; ++i) h(i) = 0.018227016243376828 * std::max(std::abs(x(i)), 0.01);
    const double f0 = 0.5 * arma::as_scalar(x.t() * s.mat1 * x);
    const arma::mat tol = 16 * 2.220446049250313e-16 * (std::abs(f0) + 1) / (h * h.t());
    arma::mat H(4, 4);
    hessp_(H, quadform, x, s);
    EXPECT_TRUE(arma::all(arma::vectorise(arma::abs(H - s.mat1) <= tol))) << H - s.mat1 << tol;
    EXPECT_TRUE(H.is_symmetric(0));
    const arma::mat Hp = hesspp_(partquad, x, arma::vec(6, arma::fill::zeros), arma::Col<unsigned int>{5, 1, 2, 0},
                                 s.mat1);
    EXPECT_TRUE(arma::all(arma::vectorise(arma::abs(Hp - s.mat1) <= tol))) << Hp - s.mat1;
    EXPECT_TRUE(Hp.is_symmetric(0));
    // at a moderate point the error is at the level of the rounding of A
    const arma::vec x1{0.3, -1.2, 0.8, 2};
    hessp_(H, quadform, x1, s);
    EXPECT_CLOSE(H, s.mat1, within::abs(1e-9)) << H - s.mat1;
}

TEST(Derivatives, PartitionedFormsMatchNumDeriv) {
    rtest::eval("M <- matrix(c(2, 0.5, 0, 0.5, 3, -1, 0, -1, 4), 3); b <- c(0.5, -2, 0); c0 <- c(9, 9, 9, 9, 9);"
                "idx <- c(4, 0, 2); cb <- c0; cb[idx + 1] <- b;"
                "pf <- function(bb) 0.5 * drop(t(bb) %*% M %*% bb) + sum(exp(0.1 * bb)) + sum(bb * cb[idx + 1])");
    const arma::mat M = rtest::mat("M");
    const arma::vec b = rtest::vec("b"), c = rtest::vec("c0");
    const arma::Col<unsigned int> idx{4, 0, 2};
    reset();
    const arma::rowvec g = gradpp_(part, b, c, idx, M);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_CLOSE(g.t(), rtest::vec("numDeriv::grad(pf, b)"), within::rel(1e-6));
    reset();
    const arma::mat H = hesspp_(part, b, c, idx, M);
    EXPECT_EQ(points.size(), 1u + 3 + 6);
    EXPECT_CLOSE(H, rtest::mat("numDeriv::hessian(pf, b)"), within::abs(1e-3)) << H;
    // the perturbed values reach the objective only through b
    EXPECT_TRUE(arma::all(gradpp_(onlyc, b, c, idx, M) == 0));
    EXPECT_TRUE(arma::all(arma::vectorise(hesspp_(onlyc, b, c, idx, M)) == 0));

    EXPECT_ERROR(gradpp_(part, b, c, arma::Col<unsigned int>{4, 0}, M), std::logic_error, "Mat::elem(): size mismatch");
    EXPECT_ERROR(hesspp_(part, b, c, arma::Col<unsigned int>{4, 0, 5}, M), std::logic_error,
                 "Mat::elem(): index out of bounds");
}

TEST(Derivatives, JacobianMatchesNumDeriv) {
    rtest::eval("set.seed(2); X <- cbind(1, rnorm(6), runif(6, 0, 40)); y <- rpois(6, 3); th <- c(0.4, -0.3, 0.02);"
                "F <- function(t) drop(exp(X %*% t) - y * (X %*% t))");
    arma::mat X = rtest::mat("X");
    arma::vec y = rtest::vec("y"), th = rtest::vec("th");
    reset();
    const arma::mat J = jacobp_(poissonlike, y, X, th);
    EXPECT_EQ(points.size(), 4u);
    // truncation of order 1e-8 relative, and the rounding of F over the step
    const arma::mat want = rtest::mat("numDeriv::jacobian(F, th)");
    const double F0 = arma::abs(rtest::vec("F(th)")).max();
    for (arma::uword i = 0; i < 3; ++i)
        for (arma::uword j = 0; j < 6; ++j)
            EXPECT_NEAR(J(j, i), want(j, i), 1e-6 * std::abs(want(j, i)) + 8 * 2.220446049250313e-16 * F0 / std::abs(1e-8 * th(i)));

    // a perturbed point with fewer values
    arma::vec y3{1, 2, 3};
    reset();
    EXPECT_ERROR(jacobp_(shrinking, y3, X, th), std::logic_error, oob);
    EXPECT_EQ(points.size(), 2u);
}

TEST(Derivatives, StepsAndEvaluationPoints) {
    // the perturbed coordinate of chosen evaluations, as the step rules give it
    const double hstep = 1.8227016243376828e-04;  // 0.018227016243376828 * 0.01
    const arma::vec x{0, 3, -0.004, -2};
    struct Case {
        const char* routine;
        unsigned point;  // position in the sequence of calls
        unsigned coord;
        double value;
    };
    const Case cases[] = {
        {"gradp", 1, 0, 1e-10},
        {"gradp", 2, 1, 3 + 1e-8 * 3},
        {"gradp", 3, 2, -0.004 + 1e-10},
        {"gradp", 4, 3, -2 + 1e-8 * 2},
        {"hessp", 1, 0, hstep},
        {"hessp", 2, 1, 3 + 0.018227016243376828 * 3},
        {"hessp", 3, 2, -0.004 + hstep},
        {"hessp", 5, 0, hstep + hstep},  // the first diagonal point carries both steps
        {"hessp", 7, 1, (3 + 0.018227016243376828 * 3) + 0.018227016243376828 * 3},
        {"hesspp", 1, 0, hstep},
        {"hesspp", 5, 0, hstep + hstep},
        {"gradpp", 1, 0, 1e-8},
        {"gradpp", 2, 1, 3 + 1e-8 * 3},
        {"gradpp", 3, 2, -0.004 + 1e-8 * 0.004},
        {"jacobp", 1, 0, 1e-10},
        {"jacobp", 2, 1, 3 + 1e-8 * 3},
        {"jacobp", 3, 2, -0.004 - 1e-10},
        {"jacobp", 4, 3, -2 + 1e-8 * -2},
    };
    const vekcsa s = settings();
    arma::vec y{1}, th = x;
    arma::mat X(1, 4, arma::fill::ones), H(4, 4), I(4, 4, arma::fill::eye);
    for (const Case& c : cases) {
        reset();
        const std::string r = c.routine;
        if (r == "gradp") gradp_(sumsq, x, s);
        if (r == "hessp") hessp_(H, sumsq, x, s);
        if (r == "hesspp") hesspp_(partquad, x, x, arma::Col<unsigned int>{0, 1, 2, 3}, I);
        if (r == "gradpp") gradpp_(partquad, x, x, arma::Col<unsigned int>{0, 1, 2, 3}, I);
        if (r == "jacobp") jacobp_(poissonlike, y, X, th);
        ASSERT_GT(points.size(), c.point) << r;
        EXPECT_EQ(points[c.point](c.coord), c.value) << r << " call " << c.point;
    }
    // the gradients and the Jacobian move one coordinate per call
    reset();
    gradp_(sumsq, x, s);
    for (arma::uword i = 1; i < points.size(); ++i) {
        EXPECT_SAME(points[i] != x, arma::regspace<arma::uvec>(0, 3) == i - 1);
    }
    // a zero of either sign gets the positive Jacobian step
    th = arma::vec{-0.0, 1};
    reset();
    arma::mat X2 = X.cols(0, 1);
    jacobp_(poissonlike, y, X2, th);
    EXPECT_EQ(points[1](0), 1e-10);
}

TEST(Derivatives, OutputSizesAndPositions) {
    const vekcsa s = settings();
    const arma::vec x{1, 2, 3};
    arma::rowvec g(2);
    reset();
    EXPECT_ERROR(gradp_(g, sumsq, x, s), std::logic_error, oob);
    EXPECT_EQ(points.size(), 4u);  // the third difference is computed before it has nowhere to go
    g.set_size(4);
    EXPECT_ERROR(gradp_(g, sumsq, x, s), std::logic_error,
                 "element-wise division: incompatible matrix dimensions: 1x4 and 1x3");
    g.set_size(2);
    EXPECT_ERROR(gradp_(g, sumsq, x, s, arma::Col<unsigned int>{0, 3}), std::logic_error, oob);
    arma::mat H(2, 3);
    EXPECT_ERROR(hessp_(H, sumsq, x, s), std::logic_error, oob);
    H.set_size(3, 3);
    EXPECT_ERROR(hessp_(H, sumsq, x, s, arma::Col<unsigned int>{3}), std::logic_error, oob);
}

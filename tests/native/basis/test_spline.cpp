#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "basis/basis.h"
#include "close.h"
#include "rsession.h"

namespace {

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Unevenly spaced knots with a negative first knot.
const arma::vec knots = {-1.0, -0.2, 0.5, 1.9, 2.4, 3.6};

}  // namespace

TEST(Spline, FullBasisIsRsNaturalSplineOfEachUnitVector) {
    // random data inside the range and every knot; at a knot the second
    // derivative is that of the interval to its right (the last interval's
    // at the end knot), so it matches R there too
    rtest::eval("set.seed(7); x <- c(runif(40, -1, 3.6), -1, -0.2, 0.5, 1.9, 2.4, 3.6)");
    const arma::vec x = rtest::vec("x");
    rtest::assign("t", Rcpp::wrap(knots));
    veksplinemakedat s = makesplinedat_(x, knots, 0, 0, 1);
    const arma::uword S = knots.n_elem;
    ASSERT_EQ(s.B.n_cols, S);
    ASSERT_EQ(s.dB.n_cols, S);
    ASSERT_EQ(s.d2B.n_cols, S);
    const arma::mat* bases[3] = {&s.B, &s.dB, &s.d2B};
    for (arma::uword j = 0; j < S; ++j)
        for (int deriv = 0; deriv < 3; ++deriv) {
            const std::string r = "e <- numeric(6); e[" + std::to_string(j + 1) +
                                  "] <- 1; splinefun(t, e, method = 'natural')(x, deriv = " +
                                  std::to_string(deriv) + ")";
            EXPECT_CLOSE(bases[deriv]->col(j), rtest::vec(r), 1e-10) << r;
        }
    // constants and straight lines are reproduced exactly
    EXPECT_CLOSE(arma::sum(s.B, 1), arma::ones<arma::vec>(x.n_elem), 1e-10);
    EXPECT_CLOSE(s.B * knots, x, 1e-10);
    EXPECT_CLOSE(s.dB * knots, arma::ones<arma::vec>(x.n_elem), 1e-10);
    EXPECT_CLOSE(s.d2B * knots, arma::zeros<arma::vec>(x.n_elem), 1e-10);
    // the slope map is the first-derivative basis at the knots
    EXPECT_CLOSE(s.dB.tail_rows(S), s.M, 1e-10);
}

TEST(Spline, KnotRowsAndRowsOutsideTheRange) {
    const arma::vec x = {-1.0, -0.2, 0.5, 1.9, 2.4, 3.6, -1.5, 3.7, nan_, -inf, inf};
    veksplinemakedat s = makesplinedat_(x, knots, 0, 0, 1);
    const arma::mat I = arma::eye(6, 6);
    // at knot j the value pieces are e_j, the slope pieces zero
    EXPECT_CLOSE(s.B.head_rows(6), I, 1e-10);
    EXPECT_CLOSE(s.Phi.head_rows(6), I, 1e-10);
    EXPECT_SAME(s.Psi.head_rows(6), arma::zeros(6, s.Psi.n_cols));
    // outside [t_0, t_{S-1}] and for non-numbers every piece and basis row is zero
    for (const arma::mat* m : {&s.B, &s.dB, &s.d2B, &s.Phi, &s.Psi})
        EXPECT_SAME(m->tail_rows(5), arma::zeros(5, m->n_cols));
    // only the two knots of a datum's interval carry pieces
    EXPECT_TRUE(arma::all(arma::sum(s.Phi != 0, 1) <= 2));
    // the reduced basis keeps those rows zero, and the ones column marks them
    veksplinemakedat r = makesplinedat_(x, knots, 1, 1, 1);
    ASSERT_EQ(r.B.n_cols, 6u);
    for (arma::uword i = 6; i < x.n_elem; ++i) {
        EXPECT_EQ(r.B(i, 0), 1.0);
        EXPECT_SAME(r.B.row(i).tail(5), arma::zeros<arma::rowvec>(5));
    }
}

TEST(Spline, SlopeSystemAndSpacings) {
    veksplinemakedat s = makesplinedat_(arma::vec{0.0}, knots, 0, 0, 1);
    const arma::vec& h = s.h;
    EXPECT_EQ(h(0), -1.0);
    EXPECT_CLOSE(h.tail(5), arma::diff(knots), 1e-10);
    const double lam = h(3) / (h(2) + h(3));
    EXPECT_DOUBLE_EQ(s.A(2, 1), lam);
    EXPECT_EQ(s.A(2, 2), 2.0);
    EXPECT_DOUBLE_EQ(s.A(2, 3), 1 - lam);
    EXPECT_DOUBLE_EQ(s.C(2, 1), -3 * lam / h(2));
    EXPECT_DOUBLE_EQ(s.C(2, 2), 3 * (lam / h(2) - (1 - lam) / h(3)));
    EXPECT_DOUBLE_EQ(s.C(2, 3), 3 * (1 - lam) / h(3));
    EXPECT_DOUBLE_EQ(s.C(5, 4), -3 / h(5));
    EXPECT_EQ(s.A(0, 2), 0.0);
    EXPECT_CLOSE(s.A * s.M, s.C, 1e-10);

    // equal spacing: lambda = 1/2 and zero middle entries of C
    veksplinemakedat e = makesplinedat_(arma::vec{0.5}, arma::vec{0, 1, 2, 3}, 0, 0, 1);
    EXPECT_EQ(e.A(1, 0), 0.5);
    EXPECT_EQ(e.A(2, 3), 0.5);
    EXPECT_EQ(e.C(1, 1), 0.0);
    EXPECT_EQ(e.C(2, 2), 0.0);

    // two knots: linear interpolation, equal slopes, identity O-U matrices
    veksplinemakedat two = makesplinedat_(arma::vec{1.0, 1.5, 3.0}, arma::vec{1, 3}, 0, 1, 1);
    EXPECT_CLOSE(two.A, (arma::mat{{2, 1}, {1, 2}}), 1e-10);
    EXPECT_CLOSE(two.M, (arma::mat{{-0.5, 0.5}, {-0.5, 0.5}}), 1e-10);
    EXPECT_CLOSE(two.B, (arma::mat{{1, 0}, {0.75, 0.25}, {0, 1}}), 1e-10);
    EXPECT_CLOSE(two.OUf, arma::eye(2, 2), 1e-10);
    EXPECT_CLOSE(two.OUb, arma::eye(2, 2), 1e-10);
}

TEST(Spline, SumToZeroReduction) {
    rtest::eval("set.seed(3); x <- runif(25, -1.2, 3.8)");
    const arma::vec x = rtest::vec("x");
    veksplinemakedat f = makesplinedat_(x, knots, 0, 1, 0);  // d is ignored
    EXPECT_EQ(f.B.n_cols, 6u);
    struct Case { int d, e; };
    for (Case k : {Case{0, 1}, Case{1, 1}, Case{0, 2}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "d = " << k.d << ", e = " << k.e);
        veksplinemakedat r = makesplinedat_(x, knots, 1, k.d, k.e);
        const arma::uword drop = k.e == 1 ? 0 : 5;
        const arma::uvec keep = k.e == 1 ? arma::regspace<arma::uvec>(1, 5)
                                         : arma::regspace<arma::uvec>(0, 4);
        const arma::mat* full[3] = {&f.B, &f.dB, &f.d2B};
        arma::mat* red[3] = {&r.B, &r.dB, &r.d2B};
        for (int m = 0; m < 3; ++m) {
            arma::mat want = full[m]->cols(keep);
            want.each_col() -= full[m]->col(drop);
            arma::mat got = *red[m];
            if (m == 0 && k.d == 1) {
                EXPECT_SAME(got.col(0), arma::ones(got.n_rows));
                got.shed_col(0);
            }
            EXPECT_CLOSE(got, want, 1e-10);
        }
        // the builders' basis-only record holds the same B and O-U matrices
        const veksplinemakedat b = kv::splinebasis(x, knots, 1, k.d, k.e);
        EXPECT_SAME(b.B, r.B);
        EXPECT_SAME(b.OUf, r.OUf);
        EXPECT_SAME(b.OUb, r.OUb);
        EXPECT_TRUE(b.dB.is_empty() && b.d2B.is_empty() && b.Phi.is_empty() && b.Psi.is_empty());
        // the pieces and the slope system stay full
        EXPECT_CLOSE(r.Phi, f.Phi, 1e-10);
        EXPECT_CLOSE(r.Psi, f.Psi, 1e-10);
        EXPECT_CLOSE(r.M, f.M, 1e-10);
        EXPECT_EQ(r.OUf.n_rows, 5u);
    }
}

// Many data, unsorted, some outside the knots: every row of every basis is
// the row of that datum built alone.
TEST(Spline, RowsOfManyDataAreTheRowsOfEachDatum) {
    rtest::eval("set.seed(8); x <- runif(700, -1.3, 3.9)");
    const arma::vec x = rtest::vec("x");
    for (const int c : {0, 1}) {
        const veksplinemakedat all = makesplinedat_(x, knots, c, 1, 1);
        for (const arma::uword r : {0u, 255u, 256u, 257u, 511u, 512u, 699u}) {
            const veksplinemakedat one = makesplinedat_(arma::vec{x(r)}, knots, c, 1, 1);
            SCOPED_TRACE(testing::Message() << "c = " << c << ", row " << r);
            EXPECT_CLOSE(all.B.row(r), one.B, 1e-10);
            EXPECT_CLOSE(all.dB.row(r), one.dB, 1e-10);
            EXPECT_CLOSE(all.d2B.row(r), one.d2B, 1e-10);
            EXPECT_CLOSE(all.Phi.row(r), one.Phi, 1e-10);
            EXPECT_CLOSE(all.Psi.row(r), one.Psi, 1e-10);
        }
    }
}

TEST(Spline, OUMatrices) {
    const arma::vec th = {0.3, -1.1, 0.4, 2.0, 0.9, -0.5};
    veksplinemakedat f = makesplinedat_(arma::vec{0.0}, knots, 0, 0, 1);
    const arma::vec& h = f.h;
    const arma::vec d = arma::diff(th);  // d(j - 1) = th_j - th_{j-1}
    arma::vec innov = f.OUf * th;
    EXPECT_EQ(innov(0), th(0));
    EXPECT_EQ(innov(1), th(1));
    for (arma::uword j = 2; j < 6; ++j)
        EXPECT_NEAR(innov(j), (d(j - 1) - (1 - h(j)) * d(j - 2)) / std::sqrt(h(j)), 1e-12);
    EXPECT_CLOSE(arma::trimatl(f.OUf), f.OUf, 1e-10);
    // backward: the same step from the last knot towards the first
    arma::vec back = f.OUb * th;
    EXPECT_EQ(back(4), th(4));
    EXPECT_EQ(back(5), th(5));
    for (arma::uword k = 0; k < 4; ++k)
        EXPECT_NEAR(back(k), (-d(k) - (1 - h(k + 1)) * -d(k + 1)) / std::sqrt(h(k + 1)), 1e-12);

    // reduced: AR terms with spacing h_r, scale from the next spacing
    veksplinemakedat r = makesplinedat_(arma::vec{0.0}, knots, 1, 0, 1);
    ASSERT_EQ(r.OUf.n_rows, 5u);
    for (arma::uword q = 2; q < 5; ++q) {
        const double s = std::sqrt(h(q + 1));
        EXPECT_DOUBLE_EQ(r.OUf(q, q - 2), (1 - h(q)) / s);
        EXPECT_DOUBLE_EQ(r.OUf(q, q - 1), (h(q) - 2) / s);
        EXPECT_DOUBLE_EQ(r.OUf(q, q), 1 / s);
    }
    EXPECT_CLOSE(r.OUf.head_rows(2), arma::eye(2, 5), 1e-10);
    // reduced backward: scale from the spacing before, row 0 from h_1
    // (h_0 is the first knot, negative here)
    for (arma::uword i = 0; i < 3; ++i) {
        const double s = std::sqrt(h(i == 0 ? 1 : i));
        EXPECT_DOUBLE_EQ(r.OUb(i, i), 1 / s);
        EXPECT_DOUBLE_EQ(r.OUb(i, i + 1), (h(i + 1) - 2) / s);
        EXPECT_DOUBLE_EQ(r.OUb(i, i + 2), (1 - h(i + 1)) / s);
    }
    EXPECT_TRUE(r.OUb.is_finite());
    EXPECT_CLOSE(r.OUb.tail_rows(2), arma::eye(5, 5).eval().tail_rows(2), 1e-10);
    // same reduced matrices whichever ordinate is eliminated
    veksplinemakedat last = makesplinedat_(arma::vec{0.0}, knots, 1, 0, 0);
    EXPECT_CLOSE(last.OUf, r.OUf, 1e-10);
    EXPECT_CLOSE(last.OUb, r.OUb, 1e-10);
    // three knots reduced: both are the 2 x 2 identity
    veksplinemakedat three = makesplinedat_(arma::vec{0.0}, arma::vec{0, 1, 3}, 1, 0, 1);
    EXPECT_CLOSE(three.OUf, arma::eye(2, 2), 1e-10);
    EXPECT_CLOSE(three.OUb, arma::eye(2, 2), 1e-10);
}

TEST(Spline, Failures) {
    const arma::vec x = {0.5};
    const std::string rows = "Col::rows(): indices out of bounds or incorrectly used";
    const std::string order = "makesplinedat_(): knots must be finite and strictly increasing";
    struct Case { arma::vec t; int c; std::string msg; };
    for (const Case& k : {Case{arma::vec(), 0, rows}, Case{arma::vec{1.0}, 0, rows},
                          Case{arma::vec{0, 1}, 1, "Mat::operator(): index out of bounds"},
                          Case{arma::vec{0, 1, 1, 2}, 0, order},
                          Case{arma::vec{0, 2, 1, 3}, 1, order},
                          Case{arma::vec{0, nan_, 2}, 0, order},
                          Case{arma::vec{0, 1, inf}, 0, order}}) {
        SCOPED_TRACE(k.t.t());
        try {
            makesplinedat_(x, k.t, k.c, 0, 1);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), k.msg);
        }
    }
    EXPECT_THROW(makesplinedat_(x, arma::vec{1.0}, 0, 0, 1), std::out_of_range);
    EXPECT_THROW(makesplinedat_(x, arma::vec{0, 0, 1}, 0, 0, 1), std::invalid_argument);
}

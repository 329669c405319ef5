/*
 * Checks the builders of knot grids in three ways: against grids worked by hand, against
 * properties that must hold on random data, and against the same walk done in R on integers. The
 * hand cases sit in tables whose rows pass through one loop, with SCOPED_TRACE naming the row that
 * fails. Expected values that need quantiles or exact arithmetic come from the R session, whose
 * variables outlive the call that sets them, so a definition must run before the expression that
 * reads it. Inputs that must throw close each group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "basis/basis.h"
#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {

arma::vec seqby(double from, double to, double by) {
    // Multiples of the step are added to from, so errors do not pile up. Rounding the count keeps
    // the last value: if (1.9 - 0.1) / 0.2 comes out just under 9, nine steps are still taken and
    // ten values returned.
    return arma::regspace<arma::vec>(0, std::round((to - from) / by)) * by + from;
}

arma::vec join(std::initializer_list<arma::vec> parts) {
    arma::vec out;
    for (const arma::vec& p : parts) out = arma::join_cols(out, p);
    return out;
}

}  // namespace

// The rule these rows pin down: from position L the walk looks at the stretch [L, L + h], h = (b -
// a) / (n - 1), both ends included. More than c observations make L + h a knot; none moves on
// without a knot; 1 to c put the knot on the observation c + 1 places after the stretch's first
// one, or on the largest if there are too few. The last stretch adds b when it holds more than c
// observations and otherwise puts b in place of the last knot.
TEST(KnotGrid, WorkedCases) {
    struct Case {
        const char* what;
        arma::vec x;
        double a, b;
        int n, c;
        arma::vec want;
    };
    // Third row: [0, 1] holds four values and gives 1; [1, 2] holds only 1.5, so the knot goes two
    // places on to 2.5, and 3.5 and 4.5 follow from there. With c = 2 it goes three places on to
    // 2.75, then come 3.75 and 4.75; [4.75, 5] holds two values, not more than c, so 5 replaces
    // 4.75.
    const Case cases[] = {
        {"even data give the nominal grid", seqby(0, 1, 0.01), 0, 1, 5, 1,
         {0, 0.25, 0.5, 0.75, 1}},
        {"empty stretches are skipped", join({seqby(0.1, 1.9, 0.2), seqby(4.1, 5.9, 0.2), {6}}),
         0, 6, 7, 1, {0, 1, 2, 5, 6}},
        {"a stretch with c observations moves its knot c + 1 places on",
         join({{0, 0.25, 0.5, 0.75, 1.5}, seqby(2.25, 5, 0.25)}), 0, 5, 6, 1,
         {0, 1, 2.5, 3.5, 4.5, 5}},
        {"the same data with c = 2", join({{0, 0.25, 0.5, 0.75, 1.5}, seqby(2.25, 5, 0.25)}),
         0, 5, 6, 2, {0, 1, 2.75, 3.75, 5}},
        {"a thin last stretch: b replaces the last knot", join({seqby(0, 2.75, 0.25), {4}}), 0,
         4, 5, 1, {0, 1, 2, 4}},
        {"a moved knot past the data goes onto the largest observation",
         {0, 0.2, 0.4, 0.6, 0.8, 1.5, 5}, 0, 5, 6, 1, {0, 1, 5}},
        {"copies of the last knot count again", {0, 0.5, 1, 1, 2.5, 3}, 0, 3, 4, 1,
         {0, 1, 2, 3}},
        {"without the copies the stretch is thin", {0, 0.5, 1, 2.5, 3}, 0, 3, 4, 1, {0, 1, 3}},
        {"data in any order", {3, 0.5, 2.5, 0, 1, 1}, 0, 3, 4, 1, {0, 1, 2, 3}},
        {"b beyond the data: the thin last stretch stops the loop",
         {0, 0.2, 0.4, 0.6, 0.8, 1.5}, 0, 5, 6, 1, {0, 1, 5}},
        {"a single observation", {3}, 3, 3, 10, 1, {3}},
        {"every grid point is a knot for a negative minimum count", {0.5}, 0, 1, 3, -1,
         {0, 0.5, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const arma::vec t = seqa1mixed0_(k.x, k.a, k.b, k.n, k.c);
        // A wrong length ends the whole test, since ASSERT returns from it; the rows after it are
        // then not run.
        ASSERT_EQ(t.n_elem, k.want.n_elem) << t.t();
        EXPECT_CLOSE(t, k.want, within::abs(1e-12)) << t.t();
    }
}

TEST(KnotGrid, GridsOfDataAreIncreasingAndEndAtTheRange) {
    const char* data[] = {"set.seed(11); runif(300)", "set.seed(12); rexp(150)",
                          "set.seed(13); round(rnorm(400), 1)",
                          "set.seed(14); sample(c(0, 1, 2), 60, replace = TRUE)",
                          "set.seed(15); c(rnorm(200), 25)"};
    for (const char* r : data) {
        const arma::vec x = rtest::vec(r);
        for (int n : {2, 5, 12, 40}) {
            SCOPED_TRACE(std::string(r) + ", n = " + std::to_string(n));
            const arma::vec t = seqa1mixed0_(x, x.min(), x.max(), n, 1);
            // The ends must equal the data's own extremes to the last bit, not a sum of steps, or
            // an extreme observation could fall outside the grid.
            EXPECT_EQ(t(0), x.min());
            EXPECT_EQ(t(t.n_elem - 1), x.max());
            EXPECT_LE(t.n_elem, static_cast<arma::uword>(n));
            EXPECT_TRUE(arma::all(arma::diff(t) > 0)) << t.t();
        }
    }
    // three distinct values cannot carry twelve knots
    const arma::vec x = rtest::vec("set.seed(14); sample(c(0, 1, 2), 60, replace = TRUE)");
    // The step is 2/11 here, so most stretches hold none of the values 0, 1 and 2 and give no
    // knot.
    EXPECT_LT(seqa1mixed0_(x, 0, 2, 12, 1).n_elem, 12u);
    // the nominal grid in full for evenly spread data
    const arma::vec even = arma::linspace(0, 1, 1001);
    const arma::vec t = seqa1mixed0_(even, 0, 1, 11, 1);
    ASSERT_EQ(t.n_elem, 11u);
    EXPECT_CLOSE(t, rtest::vec("seq(0, 1, length.out = 11)"), within::abs(1e-12));
}

namespace {

// The walk of the grid in exact arithmetic, in R: data, ends and step are
// integers (numerators over one denominator), so no candidate is rounded.
// exactknots gives the knots of the data a + p S / L (integer levels p) on
// n grid points, or NULL when an interior candidate meets a level exactly:
// whether that level counts in one stretch or the next is then rounding's
// choice.
const char* const exactgrid = R"(
exactwalk <- function(X, A, B, H, c = 1) {
  xs <- sort(X); N <- length(xs); t <- A; L <- A; g <- L + H
  while (B > g) {
    k <- sum(xs >= L & xs <= g)
    if (k > c) { t <- c(t, g); L <- g }
    else if (k >= 1) {
      i <- which(xs >= L)[1] + c + 1
      L <- if (i < N) xs[i] else xs[N]
      t <- c(t, L)
    } else L <- g
    g <- L + H
  }
  if (B > L) { if (sum(xs >= L & xs <= B) > c) t <- c(t, B) else t[length(t)] <- B }
  t
}
exactknots <- function(p, L, a, S, n) {
  X <- p * (n - 1); B <- L * (n - 1)
  if (any(X > 0 & X < B & X %% L == 0)) return(NULL)
  a + exactwalk(X, 0, B, L) * S / B
}
)";

// The rounding of n additions of the step at the ends' magnitude.
double endtol(double a, double b, int n) {
    // For a = 18, b = 90 and n = 30 this is 120 epsilon times 90, about 2.4e-12. The end of larger
    // magnitude counts, so -40 to -11 is judged at 40. It serves both as the error allowed in a
    // knot and as the gap that neighbouring knots must exceed.
    return 4.0 * n * std::numeric_limits<double>::epsilon() * std::max(std::abs(a), std::abs(b));
}

}  // namespace

// exactknots multiplies the levels by n - 1, which turns the step into the integer L. With L = 10
// and n = 8, level 1 becomes 7, the upper end 70 and the first candidate 10, which goes back to
// 10/70 = 1/7 on the unit range.
TEST(KnotGrid, TiedDataAgainstExactArithmetic) {
    rtest::eval(exactgrid);
    // six steps of 1/6 end below 1; with data tied at 1 the grid still ends
    // on the nominal grid, not with a second knot a rounding error below 1
    {
        const arma::vec nominal = seqav_(0, 1, 7);
        double g = 0;
        for (int i = 0; i < 6; ++i) g += nominal(1) - nominal(0);
        // The premise of this case. The last candidate has to fall just short of 1, with the
        // copies of 0.9 before it and the five copies of 1 after it, so that both stretches look
        // well filled.
        ASSERT_LT(g, 1.0);
        const arma::vec x = rtest::vec("rep(c(0, 2, 5, 8, 12, 15, 18, 20) / 20, each = 5)");
        const arma::vec t = seqa1mixed0_(x, 0, 1, 7, 1);
        EXPECT_CLOSE(t, rtest::vec("(0:6) / 6"), within::abs(1e-15)) << t.t();
        EXPECT_EQ(t(6), 1.0);
    }
    struct Case {
        const char* what;
        const char* p;  // integer levels, each level p standing for a + p S / L
        int L;
        double a, S;
    };
    // Each row needs the levels 0 and L among its data. The R walk stops only on reaching the
    // upper end, and a thin stretch clamped to a largest value below that end would repeat
    // forever.
    const Case cases[] = {
        {"levels rounded to 1 digit", "rep(0:10, 5)", 10, 0, 1},
        {"sixths and twentieths", "rep(c(0, 2, 5, 8, 12, 15, 18, 20), 5)", 20, 0, 1},
        {"rounded to 2 digits", "set.seed(5); c(0, 100, sample(0:100, 150, TRUE))", 100, 0, 1},
        {"whole numbers on their own scale", "rep(0:20, 4)", 20, 0, 20},
        {"whole numbers from 18 to 90", "rep(0:72, 3)", 72, 18, 72},
        {"the same on unit range", "rep(0:72, 3)", 72, 0, 1},
        {"negative whole numbers", "rep(0:29, 3)", 29, -40, 29},
    };
    for (const Case& k : cases) {
        rtest::eval(std::string("p <- {") + k.p + "}");
        rtest::put("L", k.L);
        rtest::put("a", k.a);
        rtest::put("S", k.S);
        const arma::vec x = rtest::vec("a + p * S / L");
        const double b = k.a + k.S;
        int compared = 0;
        for (int n = 5; n <= 30; ++n) {
            SCOPED_TRACE(std::string(k.what) + ", n = " + std::to_string(n));
            rtest::put("n", n);
            // With L = 10 and n = 6, level 2 becomes 10 and sits exactly on the first candidate,
            // so rounded data may count it on either side. Such an n is passed over and does not
            // enter compared.
            if (Rf_isNull(rtest::eval("te <- exactknots(p, L, a, S, n)"))) continue;
            ++compared;
            const arma::vec want = rtest::vec("te");
            const arma::vec t = seqa1mixed0_(x, x.min(), x.max(), n, 1);
            const double tol = endtol(k.a, b, n);
            ASSERT_EQ(t.n_elem, want.n_elem) << t.t() << want.t();
            EXPECT_EQ(t(0), k.a);
            EXPECT_EQ(t(t.n_elem - 1), b);
            EXPECT_CLOSE(t, want, within::abs(tol)) << t.t();
            EXPECT_GT(arma::min(arma::diff(t)), tol) << t.t();
        }
        // Keeps the test from passing on skipped grids alone. For L = 10 with all levels present,
        // n - 1 must share no factor with 10, which holds for ten of the 26 values of n.
        EXPECT_GE(compared, 8) << k.what;
    }
}

TEST(KnotGrid, Failures) {
    const arma::vec x = {0, 1, 2};
    for (int n : {1, 0, -3}) {
        // Only std::out_of_range is caught, so an error of another type leaves the test body and
        // is reported as a failure.
        try {
            seqa1mixed0_(x, 0, 2, n, 1);
            ADD_FAILURE() << "no error for n = " << n;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Mat::operator(): index out of bounds");
        }
    }
    try {
        seqa1mixed0_(arma::vec{0, std::numeric_limits<double>::quiet_NaN(), 2}, 0, 2, 4, 1);
        ADD_FAILURE() << "no error for NaN data";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "sort(): detected NaN");
    }
}

namespace {

// Armadillo's texts for the two ways a grid fails below: rowserr when a piece to be joined is
// empty, elemerr when a single element past the end is read.
const std::string rowserr = "Col::rows(): indices out of bounds or incorrectly used";
const std::string elemerr = "Mat::operator(): index out of bounds";

}  // namespace

// The fine segment takes nfine - 1 steps of (min x + w - a) / (nfine - 1) with the minimum count
// cfine. The coarse one starts at the last fine knot and divides what is left up to max x into
// ncoarse - 1 steps, with ccoarse. As the coarse step is known only after the fine walk, a moved
// fine knot shifts the coarse candidates too.
TEST(TwoResolutionGrid, WorkedCasesAndTheirMirrorImages) {
    struct Case {
        const char* what;
        arma::vec x;
        double a, w;
        int ncoarse, nfine, ccoarse, cfine;
        arma::vec want;
    };
    // Second row: [0, 0.75] holds only 0, so the knot moves to 1.75; the next fine step gives 2.5,
    // and the coarse step (4 - 2.5) / 3 = 0.5 gives 3, 3.5 and 4. Last row: the fine step is (1 +
    // 2 - 0) / 2 = 1.5, and the coarse knot 4.5 gives way to 6, the only observation after it.
    const Case cases[] = {
        {"dense data: the fine steps up to min x + w, then the coarse grid",
         seqby(0, 10, 0.01), 0, 1, 10, 5, 1, 1,
         {0, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a moved fine knot: the fine segment ends beyond min x + w",
         {0, 1, 1.75, 2, 2.25, 2.5, 3, 3.5, 4}, 0, 1.5, 4, 3, 1, 1,
         {0, 1.75, 2.5, 3, 3.5, 4}},
        {"a thin stretch at the fine segment's end moves its closing knot",
         {0, 0.25, 0.5, 1.5, 2, 2.5, 3, 3.5, 4}, 0, 1, 3, 3, 1, 1, {0, 0.5, 2, 3, 4}},
        {"a thin last coarse stretch: max x replaces the last knot",
         {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.25, 5}, 0, 1, 3, 3, 3, 1, {0, 0.5, 1, 5}},
        {"an empty coarse stretch is skipped, a moved coarse knot clamped",
         {0, 0.25, 0.5, 0.75, 1, 1.25, 4, 4.5, 5}, 0, 1, 5, 3, 1, 1, {0, 0.5, 1, 2, 5}},
        {"an empty stretch at the fine segment's end leaves its last knot",
         {0, 0.1, 2, 2.5, 3, 3.5, 4}, 0, 1, 8, 3, 1, 1, {0, 0.5, 3, 3.5, 4}},
        {"the fine segment may start below the data", {1, 1.5, 2, 2.5, 3, 3.5, 4, 6}, 0, 2, 3,
         3, 1, 1, {0, 1.5, 3, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const arma::vec up = seqa1mixed_(k.x, k.a, k.w, k.ncoarse, k.nfine, 1, k.ccoarse, k.cfine);
        EXPECT_SAME(up, k.want) << up.t();
        // downward from -a on the negated data: the same grid negated
        const arma::vec down =
            seqa1mixed_(arma::vec(-k.x), -k.a, k.w, k.ncoarse, k.nfine, 0, k.ccoarse, k.cfine);
        EXPECT_SAME(down, arma::vec(-arma::flipud(k.want))) << down.t();
        // the overload taking a from the data
        if (k.a == k.x.min()) {
            // The row with a = 0 below min x = 1 does not come here, since this overload would
            // start its grid at 1.
            EXPECT_SAME(seqa1mixed_(k.x, k.w, k.ncoarse, k.nfine, 1, k.ccoarse, k.cfine), up);
            EXPECT_SAME(seqa1mixed_(arma::vec(-k.x), k.w, k.ncoarse, k.nfine, 0, k.ccoarse, k.cfine), down);
        }
    }
}

TEST(TwoResolutionGrid, GridsOfDataIncrease) {
    const char* data[] = {"set.seed(41); runif(300, 56, 199)", "set.seed(42); rexp(200) * 10",
                          "set.seed(43); round(rnorm(400, 100, 20))"};
    for (const char* r : data) {
        const arma::vec x = rtest::vec(r);
        // A fifth of the range leaves room for a coarse segment; a fine one that reaches the far
        // end of the data throws, as the failure test shows.
        const double w = 0.2 * (x.max() - x.min());
        for (int flag : {1, 0})
            for (int nfine : {3, 6})
                for (int ncoarse : {4, 15}) {
                    SCOPED_TRACE(std::string(r) + ", flag " + std::to_string(flag) + ", nfine " +
                                 std::to_string(nfine) + ", ncoarse " + std::to_string(ncoarse));
                    const arma::vec t = seqa1mixed_(x, w, ncoarse, nfine, flag, 1, 1);
                    EXPECT_EQ(t(0), x.min());
                    EXPECT_EQ(t(t.n_elem - 1), x.max());
                    EXPECT_TRUE(arma::all(arma::diff(t) > 0)) << t.t();
                }
    }
}

TEST(TwoResolutionGrid, TiedDataEndOnTheirRange) {
    // ties at both ends: no stretch in either direction narrower than the
    // rounding of the walk, and the grid ends on the data's range exactly
    const char* data[] = {"rep(seq(0, 1, length = 12), 10)", "set.seed(46); round(runif(200), 1)",
                          "set.seed(47); sample(18:90, 300, TRUE)"};
    for (const char* r : data) {
        const arma::vec x = rtest::vec(r);
        const double range = x.max() - x.min();
        for (int flag : {1, 0})
            for (double w : {0.1, 0.2, 0.25, 0.3})
                for (int nfine : {3, 4})
                    for (int ncoarse = 5; ncoarse <= 12; ++ncoarse) {
                        SCOPED_TRACE(std::string(r) + ", flag " + std::to_string(flag) +
                                     ", w " + std::to_string(w) + ", nfine " +
                                     std::to_string(nfine) + ", ncoarse " +
                                     std::to_string(ncoarse));
                        const arma::vec t =
                            seqa1mixed_(x, w * range, ncoarse, nfine, flag, 1, 1);
                        EXPECT_EQ(t(0), x.min());
                        EXPECT_EQ(t(t.n_elem - 1), x.max());
                        // Merely increasing knots would not be enough: two of them one rounding
                        // error apart pass that check, yet enclose practically nothing. On whole
                        // numbers up to 90 with ncoarse = 12 the bound is about 1e-12.
                        EXPECT_GT(arma::min(arma::diff(t)), endtol(x.min(), x.max(), ncoarse))
                            << t.t();
                    }
    }
}

// Unlike the coarse walk, the fine one does not clamp a moved knot to the largest observation. In
// the first call [0, 0.5] holds two values, not more than cfine = 2, so the knot would be the
// fourth of three observations.
TEST(TwoResolutionGrid, Failures) {
    // a fine knot moved past the data, in either direction
    EXPECT_ERROR(seqa1mixed_(arma::vec{0, 0.5, 3}, 0, 1, 3, 3, 1, 1, 2), std::exception, elemerr);
    EXPECT_ERROR(seqa1mixed_(arma::vec{-3, -0.5, 0}, 0, 1, 3, 3, 0, 1, 2), std::exception, elemerr);
    // fine segments of fewer than two nominal points
    for (int nfine : {1, 0})
        EXPECT_ERROR(seqa1mixed_(arma::vec{0, 1, 2, 3}, 0, 1, 3, nfine, 1, 1, 1), std::exception, elemerr);
    // a fine segment reaching max x leaves no coarse segment
    EXPECT_ERROR(seqa1mixed_(arma::vec{0, 0.5, 1}, 0, 1, 3, 3, 1, 1, 1), std::exception, rowserr);
    EXPECT_ERROR(seqa1mixed_(arma::vec(), 0.5, 3, 3, 1, 1, 1), std::exception,
                 "max(): object has no elements");
}

// With s > 0 the grid is split: npiece points cover the stretch of width s at a (flag 1) or at b
// (flag 0), and nmain equal steps cover the rest, 3 + 4 = 7 points. With s = 0 it is nmain points
// from a to b. In the mode 1 rows v replaces the end point on the flag's side; in the others v
// does not appear.
TEST(FurtherGrids, EquallySpacedPieces) {
    struct Case {
        double s;
        int nmain, flag, mode;
        arma::vec want;
    };
    // a = 0, b = 10, npiece = 3, v = -1 (flag 1) or 11 (flag 0)
    const Case cases[] = {
        {2, 4, 1, 1, {-1, 1, 2, 4, 6, 8, 10}},
        {2, 4, 0, 1, {0, 2, 4, 6, 8, 9, 11}},
        {0, 5, 1, 1, {-1, 2.5, 5, 7.5, 10}},
        {0, 5, 0, 1, {0, 2.5, 5, 7.5, 11}},
        {2, 4, 1, 2, {0, 1, 2, 4, 6, 8, 10}},
        {2, 4, 0, 0, {0, 2, 4, 6, 8, 9, 10}},
        {0, 4, 1, 2, {0, 10.0 / 3, 20.0 / 3, 10}},
        {0, 4, 0, 0, {0, 10.0 / 3, 20.0 / 3, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("s " + std::to_string(k.s) + ", flag " + std::to_string(k.flag) +
                     ", mode " + std::to_string(k.mode));
        const arma::vec t = seqa1_(0, 10, k.flag != 0 ? -1 : 11, k.s, k.nmain, 3, k.flag, k.mode);
        EXPECT_CLOSE(t, k.want, 1e-14) << t.t();
    }
    // a NaN width selects the split form
    EXPECT_EQ(seqa1_(0, 10, -1, std::numeric_limits<double>::quiet_NaN(), 4, 3, 1, 2).n_elem, 7u);
    // empty pieces
    EXPECT_ERROR(seqa1_(0, 10, -1, 2, 4, 1, 1, 1), std::exception, rowserr);
    // In mode 1 v takes the place of an end point, so a piece of a single point has nothing left
    // to join: npiece = 1 in the split form, nmain = 1 in the other. With nmain = 0 the main piece
    // is empty in either mode.
    EXPECT_ERROR(seqa1_(0, 10, -1, 2, 4, 1, 0, 1), std::exception, rowserr);
    EXPECT_ERROR(seqa1_(0, 10, -1, 2, 0, 3, 1, 1), std::exception, rowserr);
    EXPECT_ERROR(seqa1_(0, 10, -1, 0, 1, 3, 0, 1), std::exception, rowserr);
    EXPECT_ERROR(seqa1_(0, 10, -1, 2, 0, 3, 0, 2), std::exception, rowserr);
}

TEST(FurtherGrids, QuantileKnots) {
    rtest::eval("set.seed(44); xq <- runif(120, 56, 199)");
    const arma::vec x = rtest::vec("xq");
    const arma::vec q = rtest::vec("quantile(xq, c(0, 1/3, 2/3, 1))");
    // The count 5 includes the boundary point, which leaves four quantile levels, 0, 1/3, 2/3 and
    // 1, taken from the data alone.
    EXPECT_CLOSE(seqa1q_(x, 50, 5, 1), arma::join_cols(arma::vec{50}, q), 1e-13);
    EXPECT_CLOSE(seqa1q_(x, 205, 5, 0), arma::join_cols(q, arma::vec{205}), 1e-13);

    // two grids of levels split at d, with the boundary point added
    struct Case { double c, d; int n, e, flag; const char* want; };
    // Here the boundary point joins the data before the quantiles are taken, so it shifts them
    // all. The side next to it gets e steps and the other n - 1, with the shared level d kept
    // once. The first row has the levels 0, 0.1, 0.2, 0.3, 0.475, 0.65, 0.825 and 1, which is n +
    // e = 8.
    const Case cases[] = {
        {50, 0.3, 5, 3, 1,
         "y <- c(50, xq); c(quantile(y, seq(0, 0.3, length.out = 4)),"
         " quantile(y, seq(0.3, 1, length.out = 5))[-1])"},
        {205, 0.7, 5, 3, 0,
         "y <- c(xq, 205); c(quantile(y, seq(0, 0.7, length.out = 5)),"
         " quantile(y, seq(0.7, 1, length.out = 4))[-1])"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.want);
        const arma::vec t = makeK_(x, k.c, k.d, k.n, k.e, k.flag);
        EXPECT_EQ(t.n_elem, static_cast<arma::uword>(k.n + k.e));
        EXPECT_CLOSE(t, rtest::vec(k.want), 1e-12) << t.t();
        // beyond the data the boundary point is the end knot
        EXPECT_EQ(k.flag != 0 ? t(0) : t(t.n_elem - 1), k.c);
    }
    // In both calls the upper grid has the single level d, which the lower one already holds, so
    // dropping it leaves an empty piece.
    EXPECT_ERROR(makeK_(x, 50, 0.3, 1, 3, 1), std::exception, rowserr);
    EXPECT_ERROR(makeK_(x, 205, 0.7, 5, 0, 0), std::exception, rowserr);
}

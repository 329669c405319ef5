/*
 * Checks the builders that turn a linear design and covariate columns into a regression basis with
 * a block-structured normal prior. Each test draws data in an R session, calls a builder, and
 * compares the basis, knots, prior mean, covariance and precision of each block with values
 * recomputed in R, with Armadillo, or by the lower-level spline and grid functions. The builder
 * taking both a design and covariates acts as the reference: its blocks are reused to judge the
 * one-covariate, given-knots and no-linear-block variants. Error tests pin the exception type or
 * the message text, so a reworded message or a changed order of checks shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "basis/basis.h"
#include "basischecks.h"
#include "close.h"
#include "expect_error.h"
#include "rsession.h"

using namespace basistest;

namespace {

// Random additive-model data: X = [1, x], Z = a grid column (8 knots), a
// linear column (4 knots), a quantile column (6 knots).
struct Data {
    arma::mat X, Z;
    // A column with at most 4 knots is treated as linear, so 8, 4, 6 gives spline, linear, spline.
    // The knot types then matter for columns 0 and 2 only: a grid for the first and quantiles for
    // the last.
    arma::Col<int> nknots{8, 4, 6}, knottype{0, 1, 1};
    arma::vec pmean{0.5, -1, 0.2, 0.3, 0.7, -0.1, 0.4, 99};  // the last is not read
    Data() {
        // The two R calls must stay in this order. The first sets the seed and defines n, and the
        // second uses that n and continues the same random stream.
        X = rtest::mat("set.seed(21); n <- 200; cbind(1, rnorm(n))");
        Z = rtest::mat("cbind(runif(n, -2, 3), rnorm(n, 1), rexp(n))");
    }
};

}  // namespace

TEST(OUPrior, DesignAndPriorOfAnAdditiveModel) {
    Data d;
    vekreg r = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, d.pmean);
    const double n = 200;
    ASSERT_EQ(r.Bf.n_elem, 4u);
    // Kf is indexed by covariate column while the block fields are indexed by block. Block 0 is X,
    // so column j belongs to block j + 1, and Kf has one entry fewer.
    ASSERT_EQ(r.Kf.n_elem, 3u);
    for (const auto* f : {&r.A0f, &r.A0invf, &r.L0pf_}) EXPECT_EQ(f->n_elem, 4u);
    EXPECT_EQ(r.beta0f.n_elem, 4u);
    expect_consistent_blocks(r);

    // knots: the data-driven grid, none, and R's quantiles
    EXPECT_SAME(r.Kf(0), seqa1mixed0_(d.Z.col(0), d.Z.col(0).min(), d.Z.col(0).max(), 8, 1));
    EXPECT_EQ(r.Kf(1).n_elem, 0u);
    rtest::assign("z", Rcpp::wrap(arma::vec(d.Z.col(2))));
    EXPECT_CLOSE(r.Kf(2), rtest::vec("quantile(z, seq(0, 1, length.out = 6))"), 1e-14);
    // A reduced spline block has one coefficient fewer than it has knots, which gives 6 - 1 = 5
    // for the last column. The first size is taken from the grid returned, because the grid may
    // hold fewer knots than were asked for.
    const arma::Col<int> sizes = {2, static_cast<int>(r.Kf(0).n_elem) - 1, 1, 5};
    EXPECT_SAME(r.bsizes, sizes);

    // block 0 and the linear column: unit-information priors
    EXPECT_SAME(r.Bf(0), d.X);
    EXPECT_CLOSE(r.A0invf(0), d.X.t() * d.X / n, 1e-9);
    EXPECT_SAME(r.beta0f(0), d.pmean.head(2));
    EXPECT_SAME(r.Bf(2), d.Z.col(1));
    EXPECT_CLOSE(r.A0invf(2), d.Z.col(1).t() * d.Z.col(1) / n, 1e-9);
    // Prior means are consumed from left to right: entries 0 and 1 go to X, 2 and 3 to the first
    // spline, 4 (0.7) to the linear column, 5 and 6 to the last spline. A block that took the
    // wrong number would shift all later ones.
    EXPECT_EQ(r.beta0f(2)(0), 0.7);

    // spline blocks: the reduced basis, and innovations D theta with mean
    // (pmean pair, 0, ...) and covariance blockdiag(S2, I)
    struct Spline { arma::uword block, column; double m0, m1; };
    for (const Spline& s : {Spline{1, 0, 0.2, 0.3}, Spline{3, 2, -0.1, 0.4}}) {
        SCOPED_TRACE("block " + std::to_string(s.block));
        veksplinemakedat sp = makesplinedat_(d.Z.col(s.column), r.Kf(s.column), 1, 0, 1);
        EXPECT_SAME(r.Bf(s.block), sp.B);
        const arma::mat& D = sp.OUf;
        // q counts the coefficients of the reduced basis. D is used as a q by q matrix whose first
        // two rows give the starting values and whose remaining rows give the innovations.
        const arma::uword q = sp.B.n_cols;
        arma::vec mu(q, arma::fill::zeros);
        mu(0) = s.m0;
        mu(1) = s.m1;
        // Multiplying by D tests the mean without inverting D. Only the first two transformed
        // entries carry a prior mean; the others must be zero.
        EXPECT_CLOSE(D * r.beta0f(s.block), mu, 1e-9);
        rtest::assign("G", Rcpp::wrap(sp.B));
        // S2 is the leading 2 by 2 corner of the inverse of G'G/n, not the inverse of the corner.
        // The inverse has to be taken first, or the influence of the other coefficients on the
        // starting pair is lost.
        const arma::mat S2 = rtest::mat("solve(crossprod(G) / nrow(G))[1:2, 1:2]");
        arma::mat cov(q, q, arma::fill::eye);
        cov.submat(0, 0, 1, 1) = S2;
        EXPECT_CLOSE(D * r.A0f(s.block) * D.t(), cov, 1e-9);
        // The precision is checked separately from the covariance, since the builder returns both.
        // From D A0 D' = cov it follows that the inverse of A0 is D' cov^-1 D.
        EXPECT_CLOSE(D.t() * arma::inv(cov) * D, r.A0invf(s.block), 1e-9);
    }
}

TEST(OUPrior, LinearOrSplineAndKnotTypes) {
    Data d;
    // without smooth columns only block 0 remains
    vekreg r0 = makebasisdatOU_(d.X, arma::mat(200, 0), arma::Col<int>(), arma::Col<int>(),
                                d.pmean);
    EXPECT_SAME(r0.B, d.X);
    EXPECT_SAME(r0.bsizes, arma::Col<int>{2});
    EXPECT_EQ(r0.Bf.n_elem, 1u);
    EXPECT_EQ(r0.L0pf_.n_elem, 1u);
    EXPECT_EQ(r0.Kf.n_elem, 0u);

    // four knots: linear with one mean; five: a spline block of at most four
    // ordinates with two means, whatever follows is read after them
    const arma::mat Z = d.Z.cols(0, 1);
    // Column 0 is linear here and takes only entry 2 of the prior means, so column 1 gets entry 3,
    // which is 0.3. With five knots below, column 0 takes entries 2 and 3, and column 1 gets entry
    // 4, which is 0.7.
    vekreg four = makebasisdatOU_(d.X, Z, arma::Col<int>{4, 4}, arma::Col<int>{0, 0}, d.pmean);
    EXPECT_SAME(four.bsizes, (arma::Col<int>{2, 1, 1}));
    EXPECT_EQ(four.beta0f(2)(0), 0.3);
    vekreg five = makebasisdatOU_(d.X, Z, arma::Col<int>{5, 4}, arma::Col<int>{0, 0}, d.pmean);
    // Five requested knots give at most 5 - 1 = 4 coefficients. The lower bound of 3 leaves room
    // for the grid to drop one knot.
    EXPECT_LE(five.bsizes(1), 4);
    EXPECT_GE(five.bsizes(1), 3);
    EXPECT_EQ(five.beta0f(2)(0), 0.7);
    expect_consistent_blocks(five);

    // only knot type 1 selects quantiles
    for (int type : {0, 2, -1}) {
        vekreg g = makebasisdatOU_(d.X, Z, arma::Col<int>{7, 4}, arma::Col<int>{type, 0}, d.pmean);
        EXPECT_SAME(g.Kf(0), seqa1mixed0_(Z.col(0), Z.col(0).min(), Z.col(0).max(), 7, 1));
    }
    vekreg q = makebasisdatOU_(d.X, Z, arma::Col<int>{7, 4}, arma::Col<int>{1, 0}, d.pmean);
    EXPECT_EQ(q.Kf(0).n_elem, 7u);
    rtest::assign("z", Rcpp::wrap(arma::vec(Z.col(0))));
    EXPECT_CLOSE(q.Kf(0), rtest::vec("quantile(z, seq(0, 1, length.out = 7))"), 1e-14);

    // a grid of exactly four knots still makes a block: D has one
    // autoregressive row
    const arma::vec gap = arma::join_cols(arma::regspace(0, 19) * 0.05,
                                          arma::regspace(1, 39) * 0.05 + 2);
    const arma::mat X1 = arma::ones(gap.n_elem, 1);
    // The data cover 0 to 0.95 and 2.05 to 3.95. Five even knots would lie at 0, 0.9875, 1.975,
    // 2.9625 and 3.95, and no value falls between the second and third, so the grid comes back
    // with 4. The assertion confirms this before the builder relies on it.
    ASSERT_EQ(seqa1mixed0_(gap, 0, gap.max(), 5, 1).n_elem, 4u);
    vekreg g4 = makebasisdatOU_(X1, gap, arma::Col<int>{5}, arma::Col<int>{0}, arma::vec{0, 0, 0});
    // Four knots reduce to three coefficients: two starting values and one innovation.
    EXPECT_EQ(g4.bsizes(1), 3);
    expect_consistent_blocks(g4);
}

TEST(OUPrior, Failures) {
    Data d;
    const std::string rows = "Col::rows(): indices out of bounds or incorrectly used";
    const std::string elem = "Mat::operator(): index out of bounds";
    const std::string singular = "inv(): matrix is singular";
    const arma::Col<int> nk = d.nknots, kt = d.knottype;
    // The messages are those of Armadillo's own bounds checks, so each names the access that fails
    // first. Spline blocks and X read a range of prior means and fail in Col::rows, whereas a
    // linear column reads a single element and fails in the element access.
    EXPECT_ERROR(makebasisdatOU_(arma::mat(200, 0), d.Z, nk, kt, d.pmean), std::exception, rows);
    EXPECT_ERROR(makebasisdatOU_(d.X, d.Z, nk, kt, arma::vec{1.0}), std::exception, rows);
    // X uses entries 0 and 1, so three means leave only entry 2 for the first spline, which needs
    // two. With four means the spline is served, and the linear column then fails on entry 4.
    EXPECT_ERROR(makebasisdatOU_(d.X, d.Z, nk, kt, d.pmean.head(3)), std::exception, rows);  // spline
    EXPECT_ERROR(makebasisdatOU_(d.X, d.Z, nk, kt, d.pmean.head(4)), std::exception, elem);  // linear
    EXPECT_ERROR(makebasisdatOU_(d.X, d.Z, nk.head(2), kt, d.pmean), std::exception, elem);
    EXPECT_ERROR(makebasisdatOU_(d.X, d.Z, nk, kt.head(2), d.pmean), std::exception, elem);
    // the knot type of a linear column is not read
    EXPECT_NO_THROW(makebasisdatOU_(d.X, d.Z.cols(1, 1), arma::Col<int>{3}, arma::Col<int>(),
                                    d.pmean));
    arma::mat Z0 = d.Z;
    // An all-zero linear column has z'z = 0, which has no inverse.
    Z0.col(1).zeros();
    EXPECT_ERROR(makebasisdatOU_(d.X, Z0, nk, kt, d.pmean), std::exception, singular);
    arma::mat X2 = d.X;
    // Two equal columns make X'X singular, so the prior of block 0 cannot be formed.
    X2.col(1) = X2.col(0);
    EXPECT_ERROR(makebasisdatOU_(X2, d.Z, nk, kt, d.pmean), std::exception, singular);
    EXPECT_THROW(makebasisdatOU_(d.X.rows(0, 99), d.Z, nk, kt, d.pmean), std::logic_error);
    // a grid of three knots cannot carry the O-U prior
    const arma::vec gap = arma::join_cols(arma::regspace(0, 19) * 0.05,
                                          arma::regspace(1, 20) * 0.05 + 3);
    // The values run from 0 to 0.95 and from 3.05 to 4. Even knots at 0, 1, 2, 3, 4 leave both
    // middle intervals empty, and the grid shrinks to three knots. The reduced basis then has two
    // coefficients, which leaves no row for an innovation.
    ASSERT_EQ(seqa1mixed0_(gap, 0, gap.max(), 5, 1).n_elem, 3u);
    EXPECT_ERROR(makebasisdatOU_(arma::ones(gap.n_elem, 1), gap, arma::Col<int>{5}, arma::Col<int>{0},
                                 arma::vec{0, 0, 0}),
                 std::exception, "Mat::submat(): indices out of bounds or incorrectly used");
    // tied quantile knots
    const arma::vec ties = arma::join_cols(arma::zeros(50), arma::linspace(1, 2, 10));
    // Fifty of the sixty values are 0, so the quantiles at 0, 0.2, 0.4, 0.6 and 0.8 are all 0 and
    // only the last knot, 2, differs.
    EXPECT_ERROR(makebasisdatOU_(arma::ones(60, 1), ties, arma::Col<int>{6}, arma::Col<int>{1},
                                 arma::vec{0, 0, 0}),
                 std::exception, "makesplinedat_(): knots must be finite and strictly increasing");
}

TEST(OUPrior, APriorThatCannotBeFormedNamesItsColumnAndItsKnots) {
    // column 1 of Z is a good spline column; column 2 takes the knots and
    // data of each case
    struct Case {
        const char* what;
        const char* z;
        arma::vec knots;
        std::string message;
    };
    const std::string col2 = "column 2 of W (a smooth covariate): ";
    const std::string inverse = col2 + "the inverse of its spline basis's cross-product G'G/n failed (";
    const std::string chol = col2 + "the Cholesky factor of its smoothness prior's precision failed (";
    // The advice depends on the case: the messages expected for a knot range of 1 suggest only
    // another knot count, and those for a range near 100 suggest rescaling first.
    const std::string rescale = "rescale the covariate, for example to unit range, or change its knot count";
    // Three distinct values on five knots give at most three different rows for four coefficients,
    // so G'G cannot have full rank. In the first case the last two knots differ by 2^-53, which is
    // the spacing of 1.11022e-16 in the message.
    const Case cases[] = {
        {"a stretch of zero width at ties on unit range",
         "rep(c(0, 0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 1), length.out = 60)",
         {0, 1.0 / 6, 2.0 / 6, 0.5, 4.0 / 6, 5.0 / 6, 1 - 0x1p-53, 1},
         inverse + "8 knots from 0 to 1, range 1, smallest spacing 1.11022e-16); change its knot count"},
        {"three values for five knots", "rep(c(0, 0.25, 0.5), 20)", {0, 0.25, 0.5, 0.75, 1},
         inverse + "5 knots from 0 to 1, range 1, smallest spacing 0.25); change its knot count"},
        {"the same on a large range", "rep(c(0, 25, 50), 20)", {0, 25, 50, 75, 100},
         inverse + "5 knots from 0 to 100, range 100, smallest spacing 25); " + rescale},
        {"a large range", "set.seed(1); 50 + 100 * runif(60)", arma::linspace(50, 150, 15),
         chol + "15 knots from 50 to 150, range 100, smallest spacing 7.14286); " + rescale},
    };
    const arma::mat X = arma::ones(60, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const arma::mat Z = arma::join_rows(rtest::vec("set.seed(2); runif(60)"), rtest::vec(k.z));
        arma::field<arma::vec> knots(2);
        // Column 1 gets six even knots on unit range, which suit its uniform data. The failure
        // must therefore be attributed to column 2, which shows that the column number in the
        // message is counted from 1.
        knots(0) = arma::linspace(0, 1, 6);
        knots(1) = k.knots;
        // The count of 8 only makes column 2 a spline. The messages report the length of the
        // supplied knot vector, which is 8, 5, 5 or 15. The five means are one for X and two for
        // each spline.
        EXPECT_ERROR(makebasisdatgivenknotsOU_(X, Z, arma::Col<int>{6, 8}, arma::Col<int>{0, 0},
                                               knots, arma::vec(5, arma::fill::zeros)),
                     std::runtime_error, k.message);
    }
    // the same through the data-driven grid, where the first column's prior
    // is built without a linear block
    const arma::mat Z = arma::join_rows(rtest::vec("set.seed(2); runif(60)"),
                                        rtest::vec("set.seed(1); 50 + 100 * runif(60)"));
    const std::string wide = thrown([&] {
        makebasisdatOU_(Z, arma::Col<int>{6, 15}, arma::Col<int>{0, 0}, arma::vec(4, arma::fill::zeros));
    });
    // A result of 0 from rfind with start position 0 means that the message begins with this text.
    // The spacing that follows is left unchecked, and the closing advice is compared on its own
    // below.
    EXPECT_EQ(wide.rfind(chol + "15 knots from 51.339 to 149.191, range 97.8516, smallest spacing ", 0), 0u)
        << wide;
    EXPECT_EQ(wide.substr(wide.size() - rescale.size()), rescale);
}

TEST(OUPrior, BuildersWithoutALinearBlockAndForAGivenDesign) {
    // Without X the first two means have no block to go to, so they are dropped to keep the rest
    // aligned with the same columns.
    Data d;
    // the smooth columns alone: same spline blocks, linear precision z'z
    const arma::vec pm = d.pmean.tail(d.pmean.n_elem - 2);
    vekreg all = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, d.pmean);
    vekreg z = makebasisdatOU_(d.Z, d.nknots, d.knottype, pm);
    ASSERT_EQ(z.Bf.n_elem, 3u);
    EXPECT_EQ(z.Kf.n_elem, 3u);
    expect_consistent_blocks(z);
    for (arma::uword j : {0u, 2u}) {
        EXPECT_SAME(z.Bf(j), all.Bf(j + 1));
        EXPECT_SAME(z.A0invf(j), all.A0invf(j + 1));
        EXPECT_SAME(z.beta0f(j), all.beta0f(j + 1));
        EXPECT_SAME(z.Kf(j), all.Kf(j));
    }
    // The middle column shows where the two builders differ: its precision is z'z here, but z'z/n
    // when X is present.
    EXPECT_CLOSE(z.A0invf(1), d.Z.col(1).t() * d.Z.col(1), 1e-9);
    vekreg one = makebasisdatOU_(d.Z.cols(1, 1), arma::Col<int>{2}, arma::Col<int>{0}, pm);
    EXPECT_SAME(one.B, d.Z.col(1));
    EXPECT_SAME(one.bsizes, arma::Col<int>{1});

    // a given design is block 0 of the reference builder
    vekreg g = makebasisdatOU_(d.X, d.pmean);
    EXPECT_SAME(g.bsizes, arma::Col<int>{2});
    EXPECT_SAME(g.B, d.X);
    // The two-argument form is given all eight means, yet its result matches block 0, so only as
    // many leading means are used as X has columns.
    EXPECT_SAME(g.A0inv_, all.A0invf(0));
    EXPECT_SAME(g.A0_, all.A0f(0));
    EXPECT_SAME(g.L0pf_(0), all.L0pf_(0));
    EXPECT_SAME(g.beta0r_, all.beta0f(0));
    EXPECT_EQ(g.Kf.n_elem, 0u);
    EXPECT_ERROR(makebasisdatOU_(arma::mat(5, 0), d.pmean), std::exception,
                 "Col::rows(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(makebasisdatOU_(d.X, arma::vec{1.0}), std::exception,
                 "Col::rows(): indices out of bounds or incorrectly used");
}

TEST(OUPrior, ScalingTheBlockPrecisions) {
    Data d;
    vekreg r = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, d.pmean);
    const arma::mat& P = r.A0inv_;
    const int k = static_cast<int>(P.n_rows);
    const arma::vec s = {2.0, 0.25, 3.0, 1.5};
    // The expected matrix is built by walking the diagonal: each block starts right after the end
    // of the one before it. Entries outside the diagonal blocks are left as they are.
    arma::mat want = P;
    arma::uword at = 0;
    for (arma::uword j = 0; j < 4; ++j) {
        const arma::uword end = at + r.bsizes(j) - 1;
        want.submat(at, at, end, end) *= s(j);
        at = end + 1;
    }
    EXPECT_SAME(makeB0inv_(P, s, r.bsizes, k, 4), want);
    EXPECT_SAME(makeB0inv_(P, arma::ones(4), r.bsizes, k, 4), P);
    // only the first K blocks are scaled, also on a full matrix
    const arma::mat F = rtest::mat("set.seed(2); matrix(rnorm(36), 6)");
    arma::mat partial = F;
    partial.submat(0, 0, 1, 1) *= 2;
    partial.submat(2, 2, 4, 4) *= 3;
    EXPECT_SAME(makeB0inv_(F, arma::vec{2, 3, 5}, arma::Col<int>{2, 3, 1}, 6, 2), partial);
    EXPECT_SAME(makeB0inv_(F, arma::vec(), arma::Col<int>(), 6, 0), F);

    const std::string sub = "Mat::submat(): indices out of bounds or incorrectly used";
    const std::string elem = "Mat::operator(): index out of bounds";
    // An empty block would end before it starts and is refused. The next call asks for 3 + 4 = 7
    // rows of a 6 by 6 matrix, and the two after it lack a scale or a size for the second block.
    EXPECT_ERROR(makeB0inv_(F, arma::vec{1, 1}, arma::Col<int>{0, 6}, 6, 2), std::exception, sub);
    EXPECT_ERROR(makeB0inv_(F, arma::vec{1, 1}, arma::Col<int>{3, 4}, 6, 2), std::exception, sub);
    EXPECT_ERROR(makeB0inv_(F, arma::vec{1}, arma::Col<int>{3, 3}, 6, 2), std::exception, elem);
    EXPECT_ERROR(makeB0inv_(F, arma::vec{1, 1}, arma::Col<int>{3}, 6, 2), std::exception, elem);
    EXPECT_THROW(makeB0inv_(F, arma::vec{1}, arma::Col<int>{6}, 5, 1), std::logic_error);

    // the samplers' form writes into the buffer they hold, whatever it held
    arma::mat buffer(6, 6, arma::fill::value(9.0));
    kv::scaleblocks(F, arma::vec{2, 3, 5}, arma::Col<int>{2, 3, 1}, 6, 2, buffer);
    EXPECT_SAME(buffer, partial);
    arma::mat small(2, 3, arma::fill::value(9.0));
    kv::scaleblocks(P, s, r.bsizes, k, 4, small);
    EXPECT_SAME(small, want);
}

TEST(OUPrior, OneCovariateBuilder) {
    Data d;
    vekreg all = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, d.pmean);
    // reduced: one spline block of the reference builder, for both knot rules
    struct Case { arma::uword column, block; int S, type; arma::vec pm; };
    const Case cases[] = {{0, 1, 8, 0, {0.2, 0.3}}, {2, 3, 6, 1, {-0.1, 0.4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block));
        // The column is converted to a vector to select the one-covariate overload. Its fourth
        // argument is 1 for the reduced basis and 0 for all ordinates.
        vekmakebasisdatOU_ r = makebasisdatOU_(arma::vec(d.Z.col(c.column)), c.S, c.type, 1, c.pm);
        EXPECT_SAME(r.B, all.Bf(c.block));
        EXPECT_SAME(r.A0, all.A0f(c.block));
        EXPECT_SAME(r.A0inv, all.A0invf(c.block));
        EXPECT_SAME(r.L0p, all.L0pf_(c.block));
        EXPECT_SAME(r.beta0, all.beta0f(c.block));
        EXPECT_SAME(r.K, all.Kf(c.column));
        EXPECT_EQ(r.ncol, all.bsizes(c.block));
        EXPECT_EQ(r.Bext.n_elem + r.mat5.n_elem, 0u);
        // A NaN compares unequal to itself, so an equality check could not be used for the gap.
        EXPECT_TRUE(std::isnan(r.gap));
    }

    // linear: the column itself with precision z'z, not divided by n
    const arma::vec z1 = d.Z.col(1);
    vekmakebasisdatOU_ lin = makebasisdatOU_(z1, 4, 1, 1, arma::vec{0.7});
    EXPECT_SAME(lin.B, z1);
    EXPECT_CLOSE(lin.A0inv, z1.t() * z1, 1e-12);
    EXPECT_CLOSE(lin.A0 * lin.A0inv, arma::eye(1, 1), 1e-9);
    // L0p is the upper triangular factor of the precision, so the transpose comes first in the
    // product.
    EXPECT_CLOSE(lin.L0p.t() * lin.L0p, lin.A0inv, 1e-9);
    EXPECT_SAME(lin.beta0, arma::vec{0.7});
    EXPECT_EQ(lin.K.n_elem, 0u);
    EXPECT_EQ(lin.ncol, 1);

    // unreduced: all ordinates and the full forward O-U matrix, on covariates
    // with a negative start and far from 0
    struct Full { const char* z; int S; };
    for (const Full& f : {Full{"set.seed(31); runif(150, -4, 11)", 9},
                          Full{"set.seed(32); runif(150, 56, 70)", 9}}) {
        SCOPED_TRACE(f.z);
        const arma::vec w = rtest::vec(f.z);
        vekmakebasisdatOU_ full = makebasisdatOU_(w, f.S, 0, 0, arma::vec{1.5, -2});
        veksplinemakedat s = makesplinedat_(w, full.K, 0, 0, 0);
        // The full basis keeps one coefficient per knot, so nine knots give nine columns. This
        // count also confirms that the grid dropped no knot for these data.
        ASSERT_EQ(full.K.n_elem, static_cast<arma::uword>(f.S));
        EXPECT_SAME(full.K, seqa1mixed0_(w, w.min(), w.max(), f.S, 1));
        EXPECT_SAME(full.B, s.B);
        EXPECT_EQ(full.ncol, f.S);
        expect_ou_prior(full.B, s.OUf, 150, 1.5, -2, full.beta0, full.A0, full.A0inv);
        EXPECT_CLOSE(full.L0p.t() * full.L0p, full.A0inv, 1e-9);
        EXPECT_TRUE(full.L0p.is_trimatu());
    }
    const arma::vec w = rtest::vec("set.seed(31); runif(150, -4, 11)");

    const std::string rows = "Col::rows(): indices out of bounds or incorrectly used";
    // Four knots make the column linear, so one mean is read from an empty vector. With nine knots
    // two means are read as a range, and the message changes accordingly.
    EXPECT_ERROR(makebasisdatOU_(z1, 4, 0, 1, arma::vec()), std::exception,
                 "Mat::operator(): index out of bounds");
    EXPECT_ERROR(makebasisdatOU_(w, 9, 0, 1, arma::vec{1.0}), std::exception, rows);
    EXPECT_ERROR(makebasisdatOU_(arma::vec(5, arma::fill::zeros), 3, 0, 1, arma::vec{1.0}), std::exception,
                 "inv(): matrix is singular");
}

TEST(OUPrior, BuilderWithGivenKnots) {
    Data d;
    vekreg all = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, d.pmean);
    // the reference builder's own grid as given knots; the quantile column
    // ignores its (empty) entry
    arma::field<arma::vec> knots(3);
    // Only entry 0 is filled. Column 1 is linear and column 2 uses quantile knots, so their
    // entries may stay empty.
    knots(0) = all.Kf(0);
    vekreg g = makebasisdatgivenknotsOU_(d.X, d.Z, d.nknots, d.knottype, knots, d.pmean);
    expect_consistent_blocks(g);
    EXPECT_EQ(g.Kf.n_elem, 0u);
    for (arma::uword j : {0u, 1u, 3u}) {
        SCOPED_TRACE("block " + std::to_string(j));
        EXPECT_SAME(g.Bf(j), all.Bf(j));
        EXPECT_SAME(g.A0invf(j), all.A0invf(j));
        EXPECT_SAME(g.A0f(j), all.A0f(j));
        EXPECT_SAME(g.beta0f(j), all.beta0f(j));
    }
    // the linear column: z'z, where the reference builder divides by n
    EXPECT_SAME(g.Bf(2), all.Bf(2));
    // The other builder's precision is z'z/200, so multiplying by 200 recovers the undivided form.
    EXPECT_CLOSE(g.A0invf(2), all.A0invf(2) * 200, 1e-12);

    // other knots are used as they are
    knots(0) = {-2, -1, 0, 0.5, 1, 2, 3};
    vekreg o = makebasisdatgivenknotsOU_(d.X, d.Z, d.nknots, d.knottype, knots, d.pmean);
    veksplinemakedat s = makesplinedat_(d.Z.col(0), knots(0), 1, 0, 1);
    EXPECT_SAME(o.Bf(1), s.B);
    expect_ou_prior(s.B, s.OUf, 200, 0.2, 0.3, o.beta0f(1), o.A0f(1), o.A0invf(1));

    EXPECT_ERROR(makebasisdatgivenknotsOU_(d.X, d.Z, d.nknots, d.knottype, arma::field<arma::vec>(0),
                                           d.pmean),
                 std::exception, "field::operator(): index out of bounds");
    // a knot type of 0 at the last column reads its entry
    knots(2) = {0, 1, 1, 2, 3};
    EXPECT_ERROR(makebasisdatgivenknotsOU_(d.X, d.Z, d.nknots, arma::Col<int>{0, 1, 0}, knots, d.pmean),
                 std::exception, "makesplinedat_(): knots must be finite and strictly increasing");
}

namespace {

// The ratio of the smallest to the largest eigenvalue of G'G with its
// diagonal scaled to 1, by R's eigen.
double scaledratio(const arma::mat& G) {
    rtest::put("G", G);
    return rtest::num("C <- crossprod(G); d <- sqrt(diag(C)); "
                      "e <- eigen(C / outer(d, d), TRUE, TRUE)$values; min(e) / max(e)");
}

}  // namespace

TEST(OUPrior, ValuesThatDoNotDetermineASplineAreRefusedAlikeInEveryRowOrder) {
    // one smooth column beside [1, x]: values that nearly coincide, a moved
    // knot a small step before the last, rounding of 0.1 + 0.2 beside 0.3,
    // and whole numbers on as many coefficients as values, on both sides
    // of the tolerance
    struct Case {
        const char* what;
        std::string z;
        int S;
    };
    const std::string nearequal = "rep(c(0, .3, .3 + d, .6, .7, 1), c(11, 19, 11, 15, 13, 11))";
    const std::string endtie = "rep(c(seq(0, 0.81, length = 60), 0.95, 1 - d, 1), length.out = 70)";
    const Case cases[] = {
        {"values 1e-9 apart", "d <- 1e-9; " + nearequal, 16},
        {"values 1e-5 apart", "d <- 1e-5; " + nearequal, 16},
        {"values 3e-5 apart", "d <- 3e-5; " + nearequal, 16},
        {"values 1.5e-4 apart", "d <- 1.5e-4; " + nearequal, 16},
        {"values 1e-2 apart", "d <- 1e-2; " + nearequal, 16},
        {"a last stretch of 1e-9", "d <- 1e-9; " + endtie, 11},
        {"a last stretch of 1e-6", "d <- 1e-6; " + endtie, 11},
        {"a last stretch of 2.5e-6", "d <- 2.5e-6; " + endtie, 11},
        {"a last stretch of 1e-5", "d <- 1e-5; " + endtie, 11},
        {"a last stretch of 1e-2", "d <- 1e-2; " + endtie, 11},
        {"0.1 + 0.2 beside 0.3, 12 knots", "rep(c(0, .1, .2, .3, .1 + .2, (4:10) / 10), 5)", 12},
        {"0.1 + 0.2 beside 0.3, 14 knots", "rep(c(0, .1, .2, .3, .1 + .2, (4:10) / 10), 5)", 14},
        {"21 years on 21 coefficients", "set.seed(10); sample(1990:2010, 120, TRUE)", 26},
        {"21 years on fewer", "set.seed(10); sample(1990:2010, 120, TRUE)", 12},
    };
    const std::string refused =
        "column 1 of W (a smooth covariate): the inverse of its spline basis's cross-product "
        "G'G/n failed (";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const arma::vec z = rtest::vec(c.z);
        const arma::uword n = z.n_elem;
        const arma::vec x = rtest::vec("set.seed(3); rnorm(" + std::to_string(n) + ")");
        // The knots and the ratio are computed from the unpermuted data, and that one ratio
        // decides the expected outcome for all four row orders.
        const arma::vec t = seqa1mixed0_(z, z.min(), z.max(), c.S, 1);
        const double ratio = scaledratio(makesplinedat_(z, t, 1, 0, 1).B);
        // the cases keep clear of the tolerance, where rounding decides
        ASSERT_TRUE(ratio < kv::basistolerance / 3 || ratio > 3 * kv::basistolerance) << ratio;
        std::string first;
        vekreg fit;
        // Order 0 keeps the rows, order 1 reverses them, and orders 2 and 3 shuffle them with the
        // order as seed. Order 0 must run first, because it stores the message and the fit that
        // the others are compared with.
        for (int order = 0; order < 4; ++order) {
            SCOPED_TRACE("order " + std::to_string(order));
            const arma::uvec p =
                order == 0 ? arma::regspace<arma::uvec>(0, n - 1)
                : order == 1
                    ? arma::regspace<arma::uvec>(n - 1, -1, 0)
                    : arma::conv_to<arma::uvec>::from(rtest::vec(
                          "set.seed(" + std::to_string(order) + "); sample(" +
                          std::to_string(n) + ") - 1"));
            // X and Z are permuted by the same index vector, so each observation keeps its own
            // covariates.
            const arma::mat X = arma::join_rows(arma::ones(n), x.rows(p));
            const arma::mat Z = z.rows(p);
            const std::string got = thrown([&] {
                vekreg r = makebasisdatOU_(X, Z, arma::Col<int>{c.S}, arma::Col<int>{0},
                                           arma::vec(4, arma::fill::zeros));
                if (order == 0) {
                    fit = std::move(r);
                    return;
                }
                // the same knots and design rows, and the prior to rounding
                EXPECT_SAME(r.Kf(0), fit.Kf(0));
                // Row i of this design belongs to observation p(i), and sort_index(p) is the
                // inverse permutation. For p = (2, 0, 1) it gives (1, 2, 0), which puts the rows
                // back in the order of the data. A row depends only on its own value and the
                // knots, so equality is exact.
                EXPECT_SAME(arma::mat(r.Bf(1).rows(arma::sort_index(p))), fit.Bf(1));
                // Cross-products add the rows in a different order here and round differently, so
                // the prior is compared within a tolerance.
                EXPECT_CLOSE(r.A0invf(1), fit.A0invf(1), within::ofmax(1e-7));
                EXPECT_CLOSE(r.A0f(1), fit.A0f(1), within::ofmax(1e-7));
                EXPECT_CLOSE(r.beta0f(1), fit.beta0f(1), within::ofmax(1e-7));
            });
            if (order == 0) first = got;
            // The whole message must agree across row orders, while the check below compares only
            // its beginning, because the numbers that follow differ from case to case.
            EXPECT_EQ(got, first);
            if (ratio < kv::basistolerance) {
                EXPECT_EQ(got.rfind(refused, 0), 0u) << got;
            } else {
                EXPECT_EQ(got, "no exception");
            }
            // the one-covariate builder judges alike, in the matrix
            // library's words
            EXPECT_EQ(thrown([&] { makebasisdatOU_(arma::vec(Z), c.S, 0, 1, arma::vec{0, 0}); }),
                      ratio < kv::basistolerance ? "inv(): matrix is singular" : "no exception");
        }
    }
}

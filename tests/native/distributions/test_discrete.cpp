/*
 * Checks the discrete samplers, the permutations and the random blocks, mostly by replaying them
 * in R. A replay sets R's seed, makes the native draws, then resets the same seed and repeats them
 * with the R helpers in replays, so both sides must take the same uniforms in the same order. A
 * change in the number or order of uniforms therefore breaks the later comparisons of a test even
 * where the distribution stays right. The helpers live in the R session, and the tests that use
 * them evaluate them first.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::seed_as_after;

namespace {

// R replays of the draws: the inverse-cdf rule on double running sums, the
// shuffle from the end and the draw without replacement.
const char* replays =
    "hit <- function(u, p, x) { c <- Reduce(`+`, p, accumulate = TRUE);"
    "  sapply(u, function(v) { j <- which(v < c)[1]; if (is.na(j)) 0 else x[j] }) };"
    "shuffle <- function(v) { n <- length(v); if (n >= 2) for (i in n:2) {"
    "  k <- ceiling(i * runif(1)); t <- v[k]; v[k] <- v[i]; v[i] <- t }; v };"
    "wr <- function(v, m) { out <- v[0]; for (i in seq_len(m)) {"
    "  k <- ceiling(length(v) * runif(1)); out <- c(out, v[k]); v <- v[-k] }; out }";

// Puts R's Wichmann-Hill generator in a state whose next uniform is
// 1 - 3.6e-14, above the running sum of 2000 weights 1/2000 (which ends
// 5.5e-14 short of 1).
void uniform_in_rounding_gap() {
    // This replaces the generator of the whole R session, so the caller has to restore the default
    // kind afterwards.
    rtest::eval("RNGkind('Wichmann-Hill'); .Random.seed <- c(10400L, 12590L, 18526L, 14044L)");
}

}  // namespace

TEST(Discrete, InverseCdfRuleReplaysInR) {
    rtest::eval(replays);
    const arma::vec x{10.0, 20.0, 30.0};
    const arma::Col<int> xi{10, 20, 30};
    // The second weights sum to 0.6, so u >= 0.6 gives 0. In the last, the running sums are 0.5,
    // 0.3, 0.4: u < 0.5 takes the first value and any other u gives 0, since the later sums lie
    // lower.
    struct Case {
        arma::vec p;
    } cases[] = {{{0.2, 0.3, 0.5}}, {{0.3, 0.3, 0.0}}, {{0.0, 1.0, 0.0}}, {{0.5, -0.2, 0.1}}};
    for (const Case& c : cases) {
        rtest::assign("p", Rcpp::wrap(c.p));
        rtest::eval("set.seed(60)");
        const arma::vec d1 = discret1_(x, c.p, 40);
        const arma::vec d3 = discret3_(x, c.p, 5);
        const int one = discret1_(xi, c.p);
        const arma::mat rows = discret3_(arma::mat(arma::join_rows(x, -x)), c.p, 4);
        rtest::eval(
            "set.seed(60); x <- c(10, 20, 30); d1 <- hit(runif(40), p, x); d3 <- hit(runif(5), p, "
            "x);"
            "one <- hit(runif(1), p, x); r <- hit(runif(4), p, x)");
        EXPECT_SAME(d1, rtest::vec("d1"));
        EXPECT_SAME(d3, rtest::vec("d3"));
        EXPECT_EQ(one, rtest::num("one"));
        EXPECT_SAME(rows, rtest::mat("cbind(r, -r)"));
    }
    // uniform and per-column weights
    rtest::eval("set.seed(61)");
    const arma::vec eq = discret1_(x, 30);
    const arma::Col<int> cat = discrete1_(7, 30);
    // Column 2 puts all its mass on category 2; column 3 sums to 0.95, so a uniform above that
    // gives 0.
    const arma::mat P{{0.1, 0.0, 0.7}, {0.6, 1.0, 0.2}, {0.3, 0.0, 0.05}};
    const arma::vec pc = discret3_(P);
    const arma::vec pv = discret3_(10.0 * P + 1.0, P);
    rtest::assign("P", Rcpp::wrap(P));
    rtest::eval(
        "set.seed(61); eq <- hit(runif(30), rep(1/3, 3), c(10, 20, 30));"
        "cat <- hit(runif(30), rep(1/7, 7), 1:7);"
        "pc <- sapply(1:3, function(i) hit(runif(1), P[, i], 1:3));"
        "pv <- sapply(1:3, function(i) hit(runif(1), P[, i], 10 * P[, i] + 1))");
    EXPECT_SAME(eq, rtest::vec("eq"));
    EXPECT_SAME(arma::conv_to<arma::vec>::from(cat), rtest::vec("cat"));
    EXPECT_SAME(pc, rtest::vec("pc"));
    EXPECT_EQ(pc(1), 2.0);
    EXPECT_SAME(pv, rtest::vec("pv"));
}

TEST(Discrete, ComparisonIsStrictAndMissingMassGivesZero) {
    // weights built from the next uniform u: u < u fails, so (u, 1 - u)
    // hits the second value, and (u/2, u/4) leaves u without a category
    rtest::eval("set.seed(62)");
    // Draws u and then resets the seed, so the next native draw sees this same u.
    const double u = rtest::num("u <- runif(1); set.seed(62); u");
    EXPECT_EQ(discret1_(arma::Col<int>{4, 5}, arma::vec{u, 1.0 - u}), 5);
    rtest::eval("set.seed(62)");
    EXPECT_EQ(discret1_(arma::Col<int>{4, 5}, arma::vec{u / 2, u / 4}), 0);
    rtest::eval("set.seed(62)");
    EXPECT_SAME(discret3_(arma::mat(3, 2, arma::fill::ones), arma::vec(3, arma::fill::zeros), 2),
                arma::zeros(2, 2));
    // no categories: zeros after one uniform per draw
    rtest::eval("set.seed(63)");
    EXPECT_TRUE(arma::all(discrete1_(0, 4) == 0));
    EXPECT_EQ(discret1_(arma::Col<int>(), arma::vec()), 0);
    EXPECT_TRUE(seed_as_after("set.seed(63); runif(5)"));
}

TEST(Discrete, RoundingGapOfNormalisedWeightsHitsLastCategory) {
    const arma::vec w(2000, arma::fill::value(1.0 / 2000));
    // Confirms the setup: the running sum must end below the uniform 1 - 3.6e-14, otherwise the
    // case would be an ordinary hit.
    EXPECT_LT(arma::vec(arma::cumsum(w))(1999), 1.0 - 3.6e-14);
    uniform_in_rounding_gap();
    EXPECT_TRUE(arma::all(discrete1_(2000, 1) == 2000));
    // a trailing zero weight is never hit
    uniform_in_rounding_gap();
    const arma::Col<int> x = arma::regspace<arma::Col<int>>(1, 2001);
    // Item 2001 has weight 0, so the draw has to fall to 2000, the last category with positive
    // weight.
    EXPECT_EQ(discret1_(x, arma::join_cols(w, arma::vec{0.0})), 2000);
    // honestly missing mass still gives 0
    uniform_in_rounding_gap();
    // The weights end at 0.9999; a gap of 1e-4 is far beyond rounding and must not be given to the
    // last category.
    EXPECT_EQ(discret1_(arma::Col<int>{1, 2}, arma::vec{0.5, 0.4999}), 0);
    // set.seed keeps the generator kind, so without this later tests would go on with
    // Wichmann-Hill.
    rtest::eval("RNGkind('default')");
}

TEST(Discrete, SampleThroughR) {
    const arma::vec p{1.0, 3.0, 0.0, 6.0};
    Rcpp::IntegerVector x{7, 8, 9, 10};
    rtest::eval("set.seed(64)");
    arma::vec got(6);
    for (double& g : got) g = discret1rcpp_(x, p);
    EXPECT_SAME(got, rtest::vec("set.seed(64); replicate(6, sample(7:10, 1, TRUE, c(1, 3, 0, 6)))"));
    EXPECT_NE(thrown([&] {
                  discret1rcpp_(x, arma::vec{1.0, 2.0});
              }),
              "no exception");
    // A negative weight must be refused before a uniform is taken, so the seed stays as set.
    rtest::eval("set.seed(64)");
    EXPECT_NE(thrown([&] {
                  discret1rcpp_(x, arma::vec{1.0, -1.0, 2.0, 0.0});
              }),
              "no exception");
    EXPECT_TRUE(seed_as_after("set.seed(64)"));
}

TEST(Discrete, OrderingsReplayInR) {
    rtest::eval(replays);
    const arma::Col<unsigned int> v = arma::regspace<arma::Col<unsigned int>>(0, 7);
    const arma::mat X{{1.5, 2.5}, {3.5, 4.5}, {5.5, 6.5}, {7.5, 8.5}};
    rtest::eval("set.seed(70)");
    const arma::Col<unsigned int> pv = rndper_(v);
    // The matrix form puts the 1-based original row number in front, as J does, so four rows of
    // two columns come back as 4 x 3. Its loop runs down to i = 1 and takes four uniforms, while
    // the vector shuffle stops at 2 and takes one fewer than its length.
    const arma::mat pX = rndper_(X);
    const arma::Col<int> wi = rndintwr_(arma::Col<int>{5, -3, 8, 1, 9}, 3);
    const arma::Col<unsigned int> wu = rndintwr_(v, 8);
    rtest::assign("X", Rcpp::wrap(X));
    rtest::eval(
        "set.seed(70); pv <- shuffle(0:7); J <- cbind(1:4, X);"
        "for (i in 4:1) { k <- ceiling(i * runif(1)); t <- J[k, ]; J[k, ] <- J[i, ]; J[i, ] <- t };"
        "wi <- wr(c(5, -3, 8, 1, 9), 3); wu <- wr(0:7, 8)");
    EXPECT_SAME(arma::conv_to<arma::vec>::from(pv), rtest::vec("pv"));
    EXPECT_SAME(pX, rtest::mat("J"));
    EXPECT_SAME(arma::conv_to<arma::vec>::from(wi), rtest::vec("wi"));
    EXPECT_SAME(arma::conv_to<arma::vec>::from(wu), rtest::vec("wu"));
    EXPECT_SAME(arma::sort(wu), v);
}

TEST(Discrete, OrderingEdges) {
    rtest::eval("set.seed(71)");
    // None of these four calls may use a uniform; the 0 x 3 matrix still gains its index column.
    EXPECT_TRUE(arma::all(rndper_(arma::Col<unsigned int>{4}) == 4u));
    EXPECT_EQ(rndper_(arma::Col<unsigned int>()).n_elem, 0u);
    EXPECT_EQ(rndintwr_(arma::Col<int>{1, 2}, 0).n_elem, 0u);
    EXPECT_EQ(arma::size(rndper_(arma::mat(0, 3))), arma::size(0, 4));
    EXPECT_TRUE(seed_as_after("set.seed(71)"));
    // A single row still costs one uniform, unlike the single vector element above.
    EXPECT_SAME(rndper_(arma::mat{{2.0, 3.0}}), (arma::mat{{1.0, 2.0, 3.0}}));
    EXPECT_TRUE(seed_as_after("set.seed(71); runif(1)"));
    EXPECT_ERROR(rndintwr_(arma::Col<unsigned int>{1, 2}, 3), std::out_of_range,
                 "Col::row(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(discret1_(arma::Col<int>{1, 2, 3}, arma::vec{0.1}), std::out_of_range,
                 "Mat::operator(): index out of bounds");
    // Weights (0, 1) select the second category for any uniform, while this call and the next two
    // offer a single value or row, so the index error does not depend on the seed.
    EXPECT_ERROR(discret3_(arma::vec{1.0}, arma::vec{0.0, 1.0}, 1), std::out_of_range,
                 "Mat::operator(): index out of bounds");
    EXPECT_ERROR(discret3_(arma::mat(1, 2, arma::fill::ones), arma::vec{0.0, 1.0}, 1), std::out_of_range,
                 "Mat::row(): index out of bounds");
    EXPECT_ERROR(discret3_(arma::mat(1, 1, arma::fill::ones), arma::mat(arma::vec{0.0, 1.0})),
                 std::out_of_range, "Mat::operator(): index out of bounds");
}

TEST(Discrete, RandomBlocksPartitionTheIndices) {
    rtest::eval(replays);
    const int k = 9;
    rtest::eval("set.seed(80)");
    const auto sorted = rndblocks_(k, 0.4);
    const auto permuted = rndblock_(k, 0.4);
    // Position 1 opens a block and each later one does so when p > u; cumsum numbers them, so
    // flags T F T F give blocks 1 1 2 2. The k - 1 flags are drawn before the shuffle. rndblocks_
    // is matched with sorted blocks, rndblock_ with the shuffled order kept.
    rtest::eval(
        "set.seed(80); blocks <- function(k, p) { s <- c(TRUE, p > runif(k - 1));"
        "  split(shuffle(0:(k - 1)), cumsum(s)) };"
        "b1 <- lapply(blocks(9, 0.4), sort); b2 <- blocks(9, 0.4)");
    const int nb1 = static_cast<int>(rtest::num("length(b1)"));
    ASSERT_EQ(sorted.n_rows, 1u);
    ASSERT_EQ(static_cast<int>(sorted.n_cols), nb1);
    for (int b = 0; b < nb1; ++b)
        EXPECT_SAME(arma::conv_to<arma::vec>::from(sorted(0, b)),
                    rtest::vec("b1[[" + std::to_string(b + 1) + "]]"));
    ASSERT_EQ(static_cast<int>(permuted.n_cols), static_cast<int>(rtest::num("length(b2)")));
    for (arma::uword b = 0; b < permuted.n_cols; ++b)
        EXPECT_SAME(arma::conv_to<arma::vec>::from(permuted(0, b)),
                    rtest::vec("b2[[" + std::to_string(b + 1) + "]]"));
    // no new block, every position a new block, a single index
    EXPECT_SAME(rndblocks_(5, 0.0)(0, 0), arma::regspace<arma::Col<unsigned int>>(0, 4));
    // p > u is false for NaN, so this acts like p = 0 and leaves one block.
    EXPECT_EQ(rndblocks_(5, std::nan("")).n_cols, 1u);
    const auto singles = rndblocks_(5, 1.0);
    ASSERT_EQ(singles.n_cols, 5u);
    arma::Col<unsigned int> seen(5);
    for (arma::uword b = 0; b < 5; ++b) {
        ASSERT_EQ(singles(0, b).n_elem, 1u);
        seen(b) = singles(0, b)(0);
    }
    EXPECT_SAME(arma::sort(seen), arma::regspace<arma::Col<unsigned int>>(0, 4));
    EXPECT_SAME(arma::sort(rndblock_(6, 0.0)(0, 0)), arma::regspace<arma::Col<unsigned int>>(0, 5));
    rtest::eval("set.seed(81)");
    // One index needs neither flag nor shuffle uniforms, so the seed must not move.
    EXPECT_TRUE(arma::all(rndblock_(1, 0.5)(0, 0) == 0u));
    EXPECT_TRUE(seed_as_after("set.seed(81)"));
    EXPECT_ERROR(rndblock_(0, 0.5), std::out_of_range,
                 "Col::rows(): indices out of bounds or incorrectly used");
}

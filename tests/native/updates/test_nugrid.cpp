/*
 * Replays the grid draws of nu, for a continuous and for a binary response, against posteriors
 * computed in R. A Data object has to exist first, because its constructor defines the R variables
 * and functions that the comparisons read. The native draw and the R expression start from the
 * same seed, so agreement covers both the probabilities and the use of the random stream. The
 * second test covers inputs that must fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixtures.h"
#include "updates/updates.h"

using utest::inf;
using rtest::put;
using utest::seed_as_after;

namespace {

// Seven observations, an intercept and a covariate on a large range; in R
// the two log-likelihoods as functions of nu and the replay of one draw.
struct Data {
    arma::vec y{310.2, 295.7, 402.9, 350.1, 280.4, 515.0, 330.8};
    arma::vec yb{1, 0, 1, 1, 0, 1, 0};
    arma::mat X{{1, 120.0}, {1, -340.0}, {1, 610.0}, {1, 15.0}, {1, -80.0}, {1, 990.0}, {1, 240.0}};
    arma::vec beta{300.0, 0.2};
    arma::vec betab{0.1, 0.004};
    double s2 = 45.0;

    Data() {
        put("y", y);
        put("yb", yb);
        put("X", X);
        put("beta", beta);
        put("betab", betab);
        put("s2", s2);
        rtest::eval(
            "lt <- function(nu) { m <- drop(X %*% beta);"
            "  sum(dt((y - m) / sqrt(s2), nu, log = TRUE) - log(sqrt(s2))) };"
            "lb <- function(nu) sum(dbinom(yb, 1, pt(drop(X %*% betab), nu), log = TRUE));"
            "post <- function(l, grid, prior) { ll <- sapply(grid, l);"
            "  w <- prior * exp(ll - max(ll, na.rm = TRUE)); w / sum(w) };"
            "pick <- function(grid, pr) grid[which(runif(1) < cumsum(pr))[1]]");
    }

    // prob is an output: both functions write the normalised grid probabilities to it and return
    // the drawn grid value.
    double draw(bool binary, const arma::vec& grid, const arma::vec& prior, arma::vec& prob) const {
        return binary ? nubinreggen_(yb, X, betab, grid, prior, prob)
                      : nureggen_(y, X, beta, s2, grid, prior, prob);
    }
};

}  // namespace

TEST(NuGrid, DrawsReplayInRWithOneUniform) {
    const Data d;
    struct Case {
        arma::vec grid, prior;
    };
    // If the likelihoods were equal, the first case would have cumulative sums 0.1, 0.3, 0.6 and
    // 1, so a uniform of 0.25 picks 5; in the second the first sum is already 0.4 and the same
    // uniform picks 30.
    const Case cases[] = {
        {{3, 5, 10, 30}, {0.1, 0.2, 0.3, 0.4}},
        {{30, 3, 10, 5}, {0.4, 0.1, 0.3, 0.2}},     // another order: other cumulative sums
        {{2.5, 4, 8, 16, 64}, {3.0, 1.0, 0.0, 2.0, 5.0}},  // unnormalised, one zero weight
        {{7}, {0.2}},
    };
    for (const bool binary : {false, true}) {
        const std::string l = binary ? "lb" : "lt";
        for (const Case& c : cases) {
            put("grid", c.grid);
            put("prior", c.prior);
            const arma::vec want = rtest::vec("post(" + l + ", grid, prior)");
            for (int seed = 1; seed <= 12; ++seed) {
                const std::string set = "set.seed(" + std::to_string(seed) + ")";
                // One element of -1, so the comparison below passes only if the draw overwrites it
                // and gives it the length of the grid.
                arma::vec prob{-1.0};
                rtest::eval(set);
                const double nu = d.draw(binary, c.grid, c.prior, prob);
                EXPECT_CLOSE(prob, want, within::ofwant(1e-12)) << l;
                // Exact equality is possible because the result is an element of the grid, not a
                // computed value.
                EXPECT_EQ(nu, rtest::num(set + "; pick(grid, post(" + l + ", grid, prior))"))
                    << l << " seed " << seed;
                EXPECT_TRUE(seed_as_after(set + "; runif(1)"));
                // A zero weight leaves the cumulative sum flat, so the strict comparison in pick
                // cannot first succeed at 8.
                if (c.grid.n_elem == 5) EXPECT_NE(nu, 8.0);  // prior weight 0
                // a common factor of the prior changes neither
                arma::vec prob2;
                rtest::eval(set);
                EXPECT_EQ(d.draw(binary, c.grid, c.prior * 1e-3, prob2), nu);
                EXPECT_CLOSE(prob2, prob, within::ofwant(1e-14));
            }
            if (c.grid.n_elem == 1) {
                arma::vec prob;
                EXPECT_EQ(d.draw(binary, c.grid, c.prior, prob), 7.0);
                EXPECT_SAME(prob, arma::vec{1.0});
            }
        }
    }
}

TEST(NuGrid, ProbabilitiesWithoutAValueThrowBeforeDrawing) {
    const Data d;
    const std::string msg = "(): the posterior probabilities of the grid are not numbers or all zero";
    const arma::vec grid{3, 5, 10};
    struct Case {
        const char* what;
        arma::vec grid, prior;
    };
    // Normalising has no valid result here: zero weights give 0/0, a NaN term spoils the sum, and
    // an infinite weight gives inf/inf at its own grid point.
    const Case cases[] = {
        {"every prior weight 0", grid, {0.0, 0.0, 0.0}},
        {"a NaN log-likelihood (nu < 0)", {3, -1, 10}, {0.3, 0.3, 0.4}},
        {"an infinite prior weight", grid, {0.3, inf, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool binary : {false, true}) {
            arma::vec prob;
            rtest::eval("set.seed(5)");
            EXPECT_ERROR(d.draw(binary, c.grid, c.prior, prob), std::runtime_error,
                         (binary ? "nubinreggen_" : "nureggen_") + msg);
            // The probabilities are checked before the uniform is drawn, so the stream stays at
            // the seed, while prob is already filled when the error is thrown.
            EXPECT_TRUE(seed_as_after("set.seed(5)")) << c.what;
            ASSERT_EQ(prob.n_elem, 3u);
            EXPECT_TRUE(prob.has_nan()) << c.what;
        }
    }
    // every log-likelihood -infinity: a response of 1 at a predictor of -infinity
    const arma::mat Xinf{{1, -inf}, {1, 0.0}};
    // The first predictor is 0 * 1 + 1 * -inf = -inf, so its response of 1 has probability 0 at
    // each nu; subtracting the maximum is then -inf - (-inf), which is NaN.
    arma::vec prob;
    EXPECT_ERROR(nubinreggen_(arma::vec{1, 0}, Xinf, arma::vec{0.0, 1.0}, grid,
                              arma::vec{0.2, 0.3, 0.5}, prob),
                 std::runtime_error, "nubinreggen_" + msg);

    // An empty grid fails earlier, at the maximum of the log-likelihoods, and so with another
    // exception type.
    EXPECT_ERROR(nureggen_(d.y, d.X, d.beta, d.s2, arma::vec(), arma::vec(), prob),
                 std::logic_error, "max(): object has no elements");
    EXPECT_ERROR(nubinreggen_(d.yb, d.X, d.betab, grid, arma::vec{0.5, 0.5}, prob),
                 std::logic_error,
                 "element-wise multiplication: incompatible matrix dimensions: 2x1 and 3x1");
}

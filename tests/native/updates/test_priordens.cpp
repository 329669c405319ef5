#include <gtest/gtest.h>

#include <stdexcept>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "fixtures.h"
#include "updates/updates.h"

using rtest::put;

namespace {

// The additive basis of 768 observations on an intercept, one linear
// covariate and three smooth covariates uniform on the given ranges, 12
// knots each.
vekreg rangebasis(const char* ranges) {
    rtest::eval(std::string("set.seed(12); r <- ") + ranges +
                "; W <- sapply(1:3, function(j) runif(768, r[j, 1], r[j, 2]))");
    const arma::mat W = rtest::mat("W");
    const arma::mat V0 = arma::join_rows(arma::ones(768), rtest::vec("rnorm(768)"));
    const arma::Col<int> knots(3, arma::fill::value(12)), types(3, arma::fill::zeros);
    return makebasisdatOU_(V0, W, knots, types, arma::vec(2 + 3 * 2, arma::fill::value(0.3)));
}

}  // namespace

TEST(BlockPrior, LogDensityFromTheBlockFactorsMatchesTheWholePrecision) {
    const struct {
        const char* ranges;
        bool wide;
    } cases[] = {
        {"rbind(c(0, 1), c(0, 1), c(0, 1))", false},
        {"rbind(c(56, 199), c(18, 67), c(21, 81))", true},
    };
    for (const auto& c : cases) {
        const vekreg S = rangebasis(c.ranges);
        const arma::uword k = S.B.n_cols, J = S.bsizes.n_elem;
        int whole_failed = 0, compared = 0;
        for (int t = 0; t < 20; ++t) {
            rtest::eval("set.seed(" + std::to_string(40 + t) + ")");
            const arma::vec lambda = rtest::vec("exp(rnorm(" + std::to_string(J) + ", 0, 2))");
            const arma::vec beta = S.beta0r_ + rtest::vec("rnorm(" + std::to_string(k) + ")");
            const double v = kv::pdfblockprior(beta, S.beta0r_, S.L0pf_, S.bsizes, lambda);
            ASSERT_TRUE(std::isfinite(v));

            // R: block j has covariance A0f(j) / lambda_j, which the basis
            // formed without the precision's factor
            put("d", arma::vec(beta - S.beta0r_));
            put("l", lambda);
            put("bs", arma::conv_to<arma::vec>::from(S.bsizes));
            rtest::assign("Vf", Rcpp::wrap(S.A0f));
            const double ref = rtest::num(
                "e <- cumsum(bs); sum(sapply(seq_along(bs), function(j) mvtnorm::dmvnorm("
                "d[(e[j] - bs[j] + 1):e[j]], sigma = Vf[[j]] / l[j], log = TRUE, "
                "checkSymmetry = FALSE)))");
            if (!c.wide) EXPECT_NEAR(v, ref, 1e-9 * std::fabs(ref));

            // the whole scaled precision, factorised afresh
            const arma::mat P = makeB0inv_(S.A0inv_, lambda, S.bsizes, static_cast<int>(k),
                                           static_cast<int>(J));
            arma::mat U;
            if (!arma::chol(U, P)) {
                ++whole_failed;
                continue;
            }
            // With condition numbers near 1 / DBL_EPSILON two factorisations
            // of the rounded precisions give log densities up to about 1
            // apart (the density is not determined more closely in double
            // precision), so the values are compared on the unit ranges only.
            if (c.wide) continue;
            ++compared;
            EXPECT_NEAR(v, pdfmvn1a_(beta, S.beta0r_, U), 1e-8 * std::fabs(v));
        }
        // on the wide ranges a fresh factorisation fails for some smoothing
        // precisions, the block factors never
        if (c.wide) {
            EXPECT_GT(whole_failed, 0);
        } else {
            EXPECT_EQ(whole_failed, 0);
            EXPECT_EQ(compared, 20);
        }
    }
}

TEST(BlockPrior, BlocksMustCoverTheCoefficients) {
    const vekreg S = rangebasis("rbind(c(0, 1), c(0, 1), c(0, 1))");
    const arma::vec lambda(S.bsizes.n_elem, arma::fill::ones);
    const arma::vec shorter = S.beta0r_.head(S.beta0r_.n_elem - 1);
    EXPECT_THROW(kv::pdfblockprior(shorter, shorter, S.L0pf_, S.bsizes, lambda), std::logic_error);
}

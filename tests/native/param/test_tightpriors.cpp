// An error-scale prior far tighter than the spacing of doubles at its mean
// (sd 1e-30 and 1e-100 about 0.3) holds the scale there: the log marginal
// likelihood must stay that of the fit at sd 1e-6 within a few nse (before,
// exactly 0: the prior and posterior ordinates at the posterior mean, a
// million sd's and more from the mode, are huge and equal, and the other
// terms were lost in their rounding).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "output.h"
#include "param/param.h"
#include "replay.h"
#include "rsession.h"

TEST(TightPriors, ParametricSamplersHoldTheScaleAtItsMean) {
    rtest::eval("set.seed(5); x <- rnorm(40); yy <- 1 - 0.5 * x + rnorm(40, sd = 0.5)");
    const arma::vec y = rtest::vec("yy");
    const arma::mat X = arma::join_rows(arma::ones(40), rtest::vec("x"));
    const arma::vec b0(2, arma::fill::zeros);
    const arma::mat B0 = 10.0 * arma::eye(2, 2), A = 0.1 * arma::eye(2, 2);
    arma::field<arma::Col<unsigned int>> groups(2);
    groups(0) = arma::regspace<arma::Col<unsigned int>>(0, 19);
    groups(1) = arma::regspace<arma::Col<unsigned int>>(20, 39);
    using runner = std::function<vekreg(double sd)>;
    const struct {
        const char* name;
        runner run;
    } samplers[] = {
        {"gaussreg_", [&](double sd) { return gaussreg_(y, X, b0, B0, 0.3, sd, 50, 300); }},
        {"gaussregh_", [&](double sd) { return gaussregh_(y, X, groups, b0, B0, 0.3, sd, 50, 300); }},
        {"tregnufixed_",
         [&](double sd) { return tregnufixed_(y, X, b0, B0, 0.3, sd, 5.0, 0, 50, 300); }},
        {"gaussregc_", [&](double sd) { return gaussregc_(y, X, b0, B0, A, 0.3, sd); }},
    };
    for (const auto& s : samplers) {
        const auto fit = [&](double sd) {
            std::string out;
            const capture c(&out);
            return seeded(2, [&] { return s.run(sd); });
        };
        const vekreg ref = fit(1e-6);
        for (double sd : {1e-30, 1e-100}) {
            SCOPED_TRACE(std::string(s.name) + " sd " + std::to_string(std::log10(sd)));
            const vekreg r = fit(sd);
            const double nse = std::isfinite(ref.nse) ? std::max(r.nse, ref.nse) : 0.0;
            ASSERT_TRUE(std::isfinite(r.logmarg));
            EXPECT_NE(r.logmarg, 0.0);
            EXPECT_NEAR(r.logmarg, ref.logmarg, 4 * nse + 1e-6);
        }
    }
}

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "output.h"

namespace {

// A prior whose sd lies far below the spacing of doubles at its mean 0.3
// (sd 1e-30 and 1e-100) puts the posterior mean a million sd's and more from
// the mode, where its prior and posterior ordinates are huge and equal; the
// log marginal likelihood must stay that of the parameter held at 0.3, the
// fit at sd 1e-6, within a few nse (before, exactly 0 or thousands off).
struct tight {
    bool lamst, variance, alpha, lastonly;  // lastonly: the last block's lambda* alone
};

vekreg dpscale(const Problem& p, int tau, double alphasd) {
    return seeded(3, [&] {
        const vekreg& S = p.S;
        const arma::field<arma::mat> none;
        const arma::mat empty;
        if (tau == 0)
            return dpmregnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, none, empty, none,
                                      S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                      p.lamstsd, p.c, 0.3, alphasd, 5.0, 50, 300);
        return dpmregnufixedlamk1_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, none, empty, none,
                                   S.L0pf_, S.bsizes, p.s2mean, p.s2sd, tau, p.lamstmean,
                                   p.lamstsd, p.c, 0.3, alphasd, 5.0, 50, 300);
    });
}

}  // namespace

TEST(TightPriors, AdditiveSamplersHoldTheParameterAtItsMean) {
    using runner = std::function<vekreg(const Problem&, double alphasd)>;
    const struct {
        const char* name;
        runner run;
        bool alpha, twoblocks = false;
    } samplers[] = {
        {"gaussregnclamk1_", [](const Problem& p, double) { return run_gauss2(p, 12, 50, 300, 3); },
         false},
        {"tregnufixedlamk1_", [](const Problem& p, double) { return run_t2(p, 12, 5.0, 50, 300, 3); },
         false},
        {"tregnufixedlamkMH_", [](const Problem& p, double) { return run_mh(p, 5.0, 50, 300, 3); },
         false},
        {"gaussregclamk_", [](const Problem& p, double) { return run_conj(p, 50, 300, 3); }, false},
        {"dpmregnufixedlamk_", [](const Problem& p, double a) { return dpscale(p, 0, a); }, true},
        {"dpmregnufixedlamk1_", [](const Problem& p, double a) { return dpscale(p, 12, a); }, true},
        {"gaussregclam2_", [](const Problem& p, double) { return run_conj2(p, 50, 300, 3); }, false,
         true},
        {"tregnufixedlam2_",
         [](const Problem& p, double) {
             return seeded(3, [&] {
                 const vekreg& S = p.S;
                 return tregnufixedlam2_(p.y, S.B, S.beta0r_, S.A0inv_, S.A0f, S.A0invf, p.s2mean,
                                         p.s2sd, p.lamstmean, p.lamstsd, p.c, 5.0, 50, 300);
             });
         },
         false, true},
    };
    for (const auto& s : samplers)
        for (const tight t : {tight{true, false, false, false}, tight{true, false, false, true},
                              tight{false, true, false, false}, tight{false, false, true, false}}) {
            if (t.alpha && !s.alpha) continue;
            // the Metropolis-Hastings sampler's psi ordinate, a ratio of
            // natural-scale averages, fails at such a variance prior already at
            // sd 1e-6 (+Inf): a limit of that estimator, not of these terms
            if (t.variance && std::string(s.name) == "tregnufixedlamkMH_") continue;
            const auto fit = [&](double sd) {
                Problem p = s.twoblocks ? smooth_only(tiny_problem()) : tiny_problem();
                p.lamstmean.fill(0.3);
                if (t.lamst && t.lastonly) p.lamstsd(p.lamstsd.n_elem - 1) = sd;
                if (t.lamst && !t.lastonly) p.lamstsd.fill(sd);
                if (t.variance) {
                    p.s2mean = 0.3;
                    p.s2sd = sd;
                }
                std::string out;
                const capture c(&out);
                return s.run(p, t.alpha ? sd : 0.3);
            };
            const vekreg ref = fit(1e-6);
            for (double sd : {1e-30, 1e-100}) {
                SCOPED_TRACE(std::string(s.name) + (t.lamst ? " lamstsd " : "") +
                             (t.lastonly ? "(last block) " : "") +
                             (t.variance ? " s2sd " : "") + (t.alpha ? " alphasd " : "") +
                             std::to_string(std::log10(sd)));
                const vekreg r = fit(sd);
                ASSERT_TRUE(std::isfinite(r.logmarg) && std::isfinite(r.nse));
                EXPECT_NE(r.logmarg, 0.0);
                EXPECT_NEAR(r.logmarg, ref.logmarg, 4 * std::max(r.nse, ref.nse));
            }
        }
}

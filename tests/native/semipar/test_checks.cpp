// Every additive sampler refuses bad data, priors and run lengths before it
// draws or prints anything, naming the argument by its position.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "expect_error.h"
#include "output.h"
#include "toolkit/argchecks.h"

namespace {

using Run = std::function<vekreg(const Problem&, int, int)>;

// A sampler with the positions of its prior arguments: the error-scale
// prior mean (scale, 0 for none) and lamstmean (lam; lamstsd and cvec
// follow), and the concentration prior mean (alpha, 0 for none).
struct Sampler {
    std::string who, scale;
    int scalepos, lam, alpha;
    bool binary;
    Run run;
};

const double kappa = 1.0, alphamean = 2.0, alphasd = 1.0, nu = 5.0;

std::vector<Sampler> samplers(const double& am) {
    auto S = [](const Problem& p) -> const vekreg& { return p.S; };
    return {
        {"gaussregnclamk_", "s2mean", 11, 13, 0, false,
         [](const Problem& p, int n0, int m) { return run_gauss(p, n0, m, 1); }},
        {"gaussregclamk_", "s2mean", 11, 13, 0, false,
         [](const Problem& p, int n0, int m) { return run_conj(p, n0, m, 1); }},
        {"tregnufixedlamk_", "tau2mean", 11, 13, 0, false,
         [](const Problem& p, int n0, int m) { return run_t(p, nu, n0, m, 1); }},
        {"tregnufixedlamkMH_", "s2mean", 11, 13, 0, false,
         [](const Problem& p, int n0, int m) { return run_mh(p, nu, n0, m, 1); }},
        {"gaussregnclamk1_", "s2mean", 11, 14, 0, false,
         [](const Problem& p, int n0, int m) { return run_gauss2(p, 15, n0, m, 1); }},
        {"tregnufixedlamk1_", "tau2mean", 11, 14, 0, false,
         [](const Problem& p, int n0, int m) { return run_t2(p, 15, nu, n0, m, 1); }},
        {"dpmmuis2ireglamk_", "s2mean", 12, 14, 17, false,
         [S, &am](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             return dpmmuis2ireglamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf, B.A0_,
                                      B.A0f, B.L0pf_, B.bsizes, kappa, p.s2mean, p.s2sd,
                                      p.lamstmean, p.lamstsd, p.c, am, alphasd, n0, m);
         }},
        {"dpmregnufixedlamk_", "tau2mean", 11, 13, 16, false,
         [S, &am](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             return dpmregnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf, B.A0_,
                                       B.A0f, B.L0pf_, B.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                       p.lamstsd, p.c, am, alphasd, nu, n0, m);
         }},
        {"dpmregnufixedlamk1_", "tau2mean", 11, 14, 17, false,
         [S, &am](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             return dpmregnufixedlamk1_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                        B.A0_, B.A0f, B.L0pf_, B.bsizes, p.s2mean, p.s2sd, 15,
                                        p.lamstmean, p.lamstsd, p.c, am, alphasd, nu, n0, m);
         }},
        {"binprobnufixedlamk_", "", 0, 11, 0, true,
         [S](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             return binprobnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                        B.A0_, B.A0f, B.L0pf_, B.bsizes, p.lamstmean,
                                        p.lamstsd, p.c, n0, m);
         }},
        {"tbinprobnufixedlamk_", "", 0, 11, 0, true,
         [S](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             return tbinprobnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                         B.A0_, B.A0f, B.L0pf_, B.bsizes, p.lamstmean,
                                         p.lamstsd, p.c, nu, n0, m);
         }},
    };
}

std::string arg(const std::string& name, int pos) {
    return name + " (argument " + std::to_string(pos) + ")";
}

// One bad input: how it changes the problem (and the concentration's prior
// mean), and the message after "who(): ", from the sampler's positions.
struct Fault {
    const char* what;
    std::function<void(Problem&, double&)> apply;
    std::function<std::string(const Sampler&)> msg;
    int m = 30;
    bool scale = false, alpha = false;  // needs a scale prior, a concentration
};

TEST(AdditiveChecks, BadInputIsRefusedBeforeAnythingIsDrawn) {
    // a fresh problem per case (the record is not copied); a binary
    // response for the probit samplers
    auto problem = [](bool binary) {
        Problem p = wide_problem(40, 5, 15, 1.0, 2.0);
        if (binary) p.y = arma::conv_to<arma::vec>::from(p.y > arma::mean(p.y));
        return p;
    };
    const double nan = arma::datum::nan, inf = arma::datum::inf;
    const double l00 = problem(false).S.L0pf_(0)(0, 0);
    const Fault faults[] = {
        {"y NaN", [&](Problem& p, double&) { p.y(3) = nan; },
         [](const Sampler& s) {
             return s.binary ? arg("y", 1) + " must hold 0 or 1 only; element 4 is NaN"
                             : arg("y", 1) + " must be finite; element 4 is NaN";
         }},
        {"y NA", [&](Problem& p, double&) { p.y(0) = NA_REAL; },
         [](const Sampler& s) {
             return arg("y", 1) + (s.binary ? " must hold 0 or 1 only" : " must be finite") +
                    "; element 1 is NA";
         }},
        {"B Inf", [&](Problem& p, double&) { p.S.B(2, 1) = -inf; },
         [](const Sampler&) { return arg("B", 2) + " must be finite; row 3, column 2 is -Inf"; }},
        {"beta0r_ NaN", [&](Problem& p, double&) { p.S.beta0r_(1) = nan; },
         [](const Sampler&) { return arg("beta0r_", 3) + " must be finite; element 2 is NaN"; }},
        {"beta0f NaN", [&](Problem& p, double&) { p.S.beta0f(1)(0) = nan; },
         [](const Sampler&) {
             return arg("beta0f", 4) + " must be finite; entry 2, element 1 is NaN";
         }},
        {"A0inv_ Inf", [&](Problem& p, double&) { p.S.A0inv_(0, 0) = inf; },
         [](const Sampler&) {
             return arg("A0inv_", 5) + " must be finite; row 1, column 1 is Inf";
         }},
        {"L0pf_ NaN", [&](Problem& p, double&) { p.S.L0pf_(1)(0, 1) = nan; },
         [](const Sampler&) {
             return arg("L0pf_", 9) + " must be finite; entry 2, row 1, column 2 is NaN";
         }},
        {"lamstsd negative", [&](Problem& p, double&) { p.lamstsd(1) = -1.0; },
         [](const Sampler& s) {
             return arg("lamstsd", s.lam + 1) + " must be finite and > 0; element 2 is -1";
         }},
        {"cvec zero", [&](Problem& p, double&) { p.c(2) = 0.0; },
         [](const Sampler& s) {
             return arg("cvec", s.lam + 2) + " must be finite and > 0; element 3 is 0";
         }},
        {"lambda* gamma shape 0",
         [&](Problem& p, double&) {
             p.lamstmean(0) = 1e-300;
             p.lamstsd(0) = 1e300;
         },
         [](const Sampler& s) {
             return arg("lamstmean", s.lam) + " and " + arg("lamstsd", s.lam + 1) +
                    ": element 1 gives the gamma prior shape mean^2 / sd^2 = 0 and rate mean / "
                    "sd^2 = 0; both must be finite and > 0";
         }},
        {"scale prior mean 0", [&](Problem& p, double&) { p.s2mean = 0.0; },
         [](const Sampler& s) {
             return arg(s.scale, s.scalepos) + " must be finite and > 0, not 0";
         },
         30, true},
        {"scale prior sd NaN", [&](Problem& p, double&) { p.s2sd = nan; },
         [](const Sampler& s) {
             const std::string sd = s.scale.substr(0, s.scale.size() - 4) + "sd";
             return arg(sd, s.scalepos + 1) + " must be finite and > 0, not NaN";
         },
         30, true},
        {"alpha prior mean negative", [&](Problem&, double& a) { a = -1.0; },
         [](const Sampler& s) {
             return arg("alphamean", s.alpha) + " must be finite and > 0, not -1";
         },
         30, false, true},
        {"alpha draws underflow", [&](Problem&, double& a) { a = 0.01; },
         [](const Sampler& s) {
             return arg("alphamean", s.alpha) + " and " + arg("alphasd", s.alpha + 1) +
                    " give the concentration's gamma prior the shape mean^2 / sd^2 = 0.0001; "
                    "below 0.1 its draws underflow to 0, where the chain stays";
         },
         30, false, true},
        {"y squares overflow", [&](Problem& p, double&) { p.y(0) = 1e200; },
         [](const Sampler& s) {
             return s.binary ? arg("y", 1) + " must hold 0 or 1 only; element 1 is 1e+200"
                             : arg("y", 1) + ": its sum of squares overflows (its largest "
                                             "magnitude is 1e+200); rescale it";
         }},
        // the basis record: blocks of 1, 4 and 1 coefficients
        {"B without rows",
         [&](Problem& p, double&) {
             p.S.B.set_size(0, p.S.B.n_cols);
             p.y.reset();
         },
         [](const Sampler&) { return arg("B", 2) + " has no rows: there are no data to fit"; }},
        {"bsizes short of the columns", [&](Problem& p, double&) { p.S.bsizes(1) = 3; },
         [](const Sampler&) {
             return arg("bsizes", 10) + " must hold block sizes that sum to the 6 columns of B; "
                                        "they sum to 5";
         }},
        {"bsizes of a zero block", [&](Problem& p, double&) { p.S.bsizes = {1, 5, 0}; },
         [](const Sampler&) {
             return arg("bsizes", 10) + " must hold block sizes >= 1; element 3 is 0";
         }},
        {"bsizes empty", [&](Problem& p, double&) { p.S.bsizes.reset(); },
         [](const Sampler&) { return arg("bsizes", 10) + " must hold at least one block size"; }},
        {"bsizes out of order", [&](Problem& p, double&) { p.S.bsizes = {4, 1, 1}; },
         [](const Sampler&) {
             return arg("beta0f", 4) + " entry 1 must hold the 4 prior means of block 1 "
                                       "(bsizes); it holds 1";
         }},
        {"beta0f entry longer than its block",
         [&](Problem& p, double&) { p.S.beta0f(2) = arma::vec{0.0, 1.0}; },
         [](const Sampler&) {
             return arg("beta0f", 4) + " entry 3 must hold the 1 prior means of block 3 "
                                       "(bsizes); it holds 2";
         }},
        {"beta0f empty", [&](Problem& p, double&) { p.S.beta0f.reset(); },
         [](const Sampler&) {
             return arg("beta0f", 4) + " must hold one entry per block of bsizes, 3; it holds 0";
         }},
        {"lambda* prior means short of the blocks",
         [&](Problem& p, double&) {
             p.lamstmean.shed_row(2);
             p.lamstsd.shed_row(2);
         },
         [](const Sampler& s) {
             return arg("lamstmean", s.lam) + " must have one element per block of bsizes, 3; "
                                              "it has 2";
         }},
        {"scales c short of the blocks", [&](Problem& p, double&) { p.c.shed_row(0); },
         [](const Sampler& s) {
             return arg("cvec", s.lam + 2) + " must have one element per block of bsizes, 3; it "
                                             "has 2";
         }},
        {"L0pf_ empty", [&](Problem& p, double&) { p.S.L0pf_.reset(); },
         [](const Sampler&) {
             return arg("L0pf_", 9) + " must hold one entry per block of bsizes, 3; it holds 0";
         }},
        {"L0pf_ entry of another block's size",
         [&](Problem& p, double&) { p.S.L0pf_(2) = p.S.L0pf_(1); },
         [](const Sampler&) {
             return arg("L0pf_", 9) + " entry 3 must be the 1 x 1 Cholesky factor of block 3 "
                                      "(bsizes); it is 4 x 4";
         }},
        {"L0pf_ with a zero diagonal", [&](Problem& p, double&) { p.S.L0pf_(1)(2, 2) = 0.0; },
         [](const Sampler&) {
             return arg("L0pf_", 9) + " entry 2 must be a Cholesky factor, with a positive "
                                      "diagonal; its row 3, column 3 is 0";
         }},
        {"L0pf_ with a negative diagonal", [&](Problem& p, double&) { p.S.L0pf_(0)(0, 0) *= -1.0; },
         [l00](const Sampler&) {
             return arg("L0pf_", 9) + " entry 1 must be a Cholesky factor, with a positive "
                                      "diagonal; its row 1, column 1 is " +
                    kv::showvalue(-l00);
         }},
        {"m = 20", [&](Problem&, double&) {},
         [](const Sampler&) {
             return std::string("needs m > 20 kept sweeps, the lag window of the numerical "
                                "standard error; m is 20");
         },
         20},
    };
    double am = alphamean;
    for (const Sampler& s : samplers(am)) {
        for (const Fault& f : faults) {
            if ((f.scale && s.scale.empty()) || (f.alpha && s.alpha == 0)) continue;
            SCOPED_TRACE(s.who + ": " + f.what);
            Problem p = problem(s.binary);
            am = alphamean;
            f.apply(p, am);
            rtest::eval("set.seed(1); s0 <- .Random.seed");
            std::string out;
            const std::string got = quietly([&] { return thrown([&] { s.run(p, 2, f.m); }); }, &out);
            EXPECT_EQ(out, "");
            EXPECT_EQ(got, s.who + "(): " + f.msg(s));
            EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
        }
    }
    // what the checks let through runs: the shortest run with a standard error
    am = alphamean;
    for (const Sampler& s : samplers(am)) {
        SCOPED_TRACE(s.who);
        const vekreg r = quietly([&] { return s.run(problem(s.binary), 0, 21); });
        EXPECT_TRUE(std::isfinite(r.logmarg));
        EXPECT_TRUE(std::isfinite(r.nse));
    }
}

TEST(AdditiveChecks, TwoBlockPriorsAndDegreesOfFreedomAreRefusedBeforeAnythingIsDrawn) {
    // the two smooth blocks (4 and 1 coefficients) of a design with a sixth
    // column past them
    const Problem q = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
    Problem wider = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
    wider.S.B = arma::join_rows(q.S.B, arma::ones(40));
    Problem binary = wide_problem(40, 5, 15, 1.0, 2.0);
    binary.y = arma::conv_to<arma::vec>::from(binary.y > arma::mean(binary.y));
    const std::string blocks = " must hold two square block precisions whose sizes sum to the 6 "
                               "columns of B; they are 4 x 4 and 1 x 1";
    // the Student-t sampler leaves coefficients past its blocks unscaled
    arma::field<arma::mat> larger = wider.S.A0invf;
    larger(0) = arma::eye(6, 6);
    const std::string df = " is below 0.2, where a t(nu) variate (a t error, a t link's latent "
                           "value) passes the largest double with probability 1.7e-62 a draw, "
                           "and 5.5e-6 at 0.017, where t-link fits began to fail";
    const struct {
        const char* what;
        std::function<void()> run;
        std::string msg;
    } cases[] = {
        {"conjugate blocks short of B", [&] { run_conj2(wider, 0, 30, 1); },
         "gaussregclam2_(): P (argument 6)" + blocks},
        {"t blocks past B",
         [&] {
             const vekreg& S = wider.S;
             tregnufixedlam2_(wider.y, S.B, S.beta0r_, S.A0inv_, S.A0f, larger, 0.5, 1.0,
                              wider.lamstmean, wider.lamstsd, wider.c, 5.0, 0, 30);
         },
         "tregnufixedlam2_(): A0invf (argument 6) must hold two square block precisions whose "
         "sizes sum to at most the 6 columns of B; they are 6 x 6 and 1 x 1"},
        {"two blocks, B without rows",
         [&] {
             Problem p = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
             p.S.B.set_size(0, 5);
             p.y.reset();
             run_conj2(p, 0, 30, 1);
         },
         "gaussregclam2_(): B (argument 2) has no rows: there are no data to fit"},
        {"t errors nu 1e-300", [&] { run_t(wide_problem(40, 5, 15, 1.0, 2.0), 1e-300, 0, 30, 1); },
         "tregnufixedlamk_(): the degrees of freedom nu = 1e-300" + df},
        {"t link nu 1e-300",
         [&] {
             const vekreg& S = binary.S;
             tbinprobnufixedlamk_(binary.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                  S.A0f, S.L0pf_, S.bsizes, binary.lamstmean, binary.lamstsd,
                                  binary.c, 1e-300, 0, 30);
         },
         "tbinprobnufixedlamk_(): the degrees of freedom nu = 1e-300" + df},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        const std::string got = quietly([&] { return thrown([&] { c.run(); }); }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(got, c.msg);
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace

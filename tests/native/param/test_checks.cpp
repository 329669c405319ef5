// Every parametric sampler refuses non-finite data, improper priors and run
// lengths too short for its standard error before it draws or prints
// anything, naming the argument by its position.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "reference.h"
#include "toolkit/toolkit.h"

namespace {

// The inputs every sampler of the table reads: y, X, the prior mean b0 and
// covariance B0 and the error-scale prior (mean, sd, or nu0, d0).
struct Inputs {
    // The faults write fixed elements, the furthest being y(5), X(7, 1), b0(1) and B0(0, 1), so
    // any data set used here needs at least 8 rows and 2 columns.
    arma::vec y, b0;
    arma::mat X, B0;
    // The two scale-prior arguments in call order: mean and sd, or nu0 and d0 for gaussreg1_. Both
    // defaults are positive, so they pass the scale check unless a fault overwrites them.
    double a = 0.5, b = 1.0;
};

using Run = std::function<void(const Inputs&, int)>;

// A sampler with the positions of b0 and of its scale prior's first
// argument (named scale, 0 for none); binary samplers read a 0/1 response.
struct Sampler {
    // The routine's name without parentheses. The test puts "(): " after it to form the start of
    // the expected message.
    std::string who;
    // Counted from 1, as the messages count. B0 is expected in the position right after it, so its
    // messages use b0pos + 1.
    int b0pos;
    // An empty name makes the loop skip the scale faults, so the scalepos of 0 that goes with it
    // never reaches a message.
    std::string scale;
    int scalepos;
    // Chooses both the 0/1 copy of the inputs and the other wording of the y check.
    bool binary;
    Run run;
};

// Builds the table by value. Lambdas that need groups, grid or prior capture them by copy, because
// these locals are gone once the function returns and the lambdas run later.
std::vector<Sampler> samplers() {
    // A valid grid with matching weights: two positive values, two weights that sum to 1. The t
    // samplers therefore have nothing to refuse here except what a fault changes.
    const arma::vec grid = {4.0, 8.0}, prior = {0.5, 0.5};
    // two groups of 20 observations
    arma::field<arma::Col<unsigned int>> groups(2, 1);
    // Group g is a vector of 20 entries, and the two lengths add up to the 40 rows that the test
    // simulates.
    for (unsigned g = 0; g < 2; ++g) groups(g) = arma::Col<unsigned int>(20).fill(g);
    // The positions in each row must follow the argument order of the call beside it, since the
    // expected messages are built from them.
    return {
        {"gaussreg_", 3, "s2mean", 5, false,
         [](const Inputs& d, int m) { gaussreg_(d.y, d.X, d.b0, d.B0, d.a, d.b, 2, m); }},
        {"gaussreg1_", 3, "nu0", 5, false,
         [](const Inputs& d, int m) { gaussreg1_(d.y, d.X, d.b0, d.B0, d.a, d.b, 2, m); }},
        {"gaussregh_", 4, "s2mean", 6, false,
         [groups](const Inputs& d, int m) {
             // The groups are the third argument, which moves b0 to position 4 and s2mean to 6,
             // one further than in the other samplers with a scale prior.
             gaussregh_(d.y, d.X, groups, d.b0, d.B0, d.a, d.b, 2, m);
         }},
        {"gaussregsn_", 3, "s2mean", 5, false,
         [](const Inputs& d, int m) { gaussregsn_(d.y, d.X, d.b0, d.B0, d.a, d.b, 2, m); }},
        {"gaussregsn0_", 3, "s2mean", 5, false,
         [](const Inputs& d, int m) { gaussregsn0_(d.y, d.X, d.b0, d.B0, d.a, d.b, 2, m); }},
        {"gaussregsn00_", 3, "s2mean", 5, false,
         [](const Inputs& d, int m) { gaussregsn00_(d.y, d.X, d.b0, d.B0, d.a, d.b, 2, m); }},
        {"tregnufixed_", 3, "tau2mean", 5, false,
         [](const Inputs& d, int m) {
             // The 5.0 is the degrees of freedom. It lies above the 0.2 floor that the second test
             // probes, so it is not what gets refused.
             tregnufixed_(d.y, d.X, d.b0, d.B0, d.a, d.b, 5.0, 0, 2, m);
         }},
        {"treg_", 3, "tau2mean", 5, false,
         [grid, prior](const Inputs& d, int m) {
             // The grid and its weights follow the scale prior here, as arguments 7 and 8. In
             // bintprobit_, which has no scale prior, they are 5 and 6.
             treg_(d.y, d.X, d.b0, d.B0, d.a, d.b, grid, prior, 2, m);
         }},
        {"binprobit_", 3, "", 0, true,
         [](const Inputs& d, int m) { binprobit_(d.y, d.X, d.b0, d.B0, 2, m); }},
        {"bintprobitnufixed_", 3, "", 0, true,
         [](const Inputs& d, int m) { bintprobitnufixed_(d.y, d.X, d.b0, d.B0, 5.0, 2, m); }},
        {"bintprobit_", 3, "", 0, true,
         [grid, prior](const Inputs& d, int m) {
             bintprobit_(d.y, d.X, d.b0, d.B0, grid, prior, 2, m);
         }},
    };
}

// Forms the way a message names an argument: arg("y", 1) gives "y (argument 1)".
std::string arg(const std::string& name, int pos) {
    return name + " (argument " + std::to_string(pos) + ")";
}

// The second argument of a scale prior: the sd after a mean, d0 after nu0.
std::string second(const std::string& first) {
    // Cuts the four letters of "mean" and appends "sd": "s2mean" becomes "s2sd" and "tau2mean"
    // becomes "tau2sd". Any name other than "nu0" must therefore end in "mean".
    return first == "nu0" ? "d0" : first.substr(0, first.size() - 4) + "sd";
}

// One way to spoil valid inputs, with the refusal it must cause. The message is a function of the
// sampler because names, positions and wording differ between them; an empty message means that
// the fault does not apply to that sampler.
struct Fault {
    const char* what;
    std::function<void(Inputs&)> apply;
    std::function<std::string(const Sampler&)> msg;
    // Above the limit of 20 that the run-length check sets, so only the row that lowers m can trip
    // that check.
    int m = 30;
    // Marks the rows that change a or b, which samplers without a scale prior do not read.
    bool scale = false;
};

// Crosses each sampler with each fault, one fault at a time. A refusal counts only if the message
// matches exactly, nothing was printed and R's random state is where set.seed left it.
TEST(RegressionChecks, BadInputIsRefusedBeforeAnythingIsDrawn) {
    // covariates on a large range beside the intercept
    const ptest::Data data = ptest::data(
        "set.seed(4); n <- 40; X <- cbind(1, runif(n, 0, 5e4)); "
        "y <- drop(X %*% c(1, 2e-5)) + rnorm(n)");
    // Valid as it stands: b0 has one entry per column of X, and B0 is 100 times the identity,
    // hence a proper prior.
    Inputs base{data.y, arma::zeros(2), data.X, arma::eye(2, 2) * 100.0};
    Inputs binary = base;
    // The comparison with the mean gives 1 above it and 0 elsewhere, so the binary samplers get a
    // response that they accept until a fault changes it.
    binary.y = arma::conv_to<arma::vec>::from(base.y > arma::mean(base.y));
    const double nan = arma::datum::nan, inf = arma::datum::inf;
    // The changes index from 0 and the messages count from 1: y(5) is reported as element 6, and
    // X(7, 1) as row 8, column 2. The expected text also tells R's NA from an ordinary NaN.
    const Fault faults[] = {
        {"y NaN", [&](Inputs& d) { d.y(5) = nan; },
         [](const Sampler& s) {
             // Binary samplers report a non-finite response through their 0/1 check, so the same
             // fault has two wordings.
             return arg("y", 1) + (s.binary ? " must hold 0 or 1 only" : " must be finite") +
                    "; element 6 is NaN";
         }},
        {"y Inf", [&](Inputs& d) { d.y(0) = inf; },
         [](const Sampler& s) {
             return arg("y", 1) + (s.binary ? " must hold 0 or 1 only" : " must be finite") +
                    "; element 1 is Inf";
         }},
        {"binary y of 2", [&](Inputs& d) { d.y(2) = d.y(2) * 0.0 + 2.0; },
         [](const Sampler& s) {
             // A response of 2 is ordinary data for the continuous samplers. They get the empty
             // message, and the loop passes over the pair.
             return s.binary ? arg("y", 1) + " must hold 0 or 1 only; element 3 is 2" : "";
         }},
        {"X NA", [&](Inputs& d) { d.X(7, 1) = NA_REAL; },
         [](const Sampler&) { return arg("X", 2) + " must be finite; row 8, column 2 is NA"; }},
        {"b0 NaN", [&](Inputs& d) { d.b0(1) = nan; },
         [](const Sampler& s) { return arg("b0", s.b0pos) + " must be finite; element 2 is NaN"; }},
        {"B0 Inf", [&](Inputs& d) { d.B0(0, 1) = inf; },
         [](const Sampler& s) {
             // Setting only (0, 1) also makes B0 asymmetric, yet the message must be the one about
             // finiteness.
             return arg("B0", s.b0pos + 1) + " must be finite; row 1, column 2 is Inf";
         }},
        {"scale prior 0", [&](Inputs& d) { d.a = 0.0; },
         [](const Sampler& s) {
             return arg(s.scale, s.scalepos) + " must be finite and > 0, not 0";
         },
         30, true},
        {"scale prior negative", [&](Inputs& d) { d.b = -2.0; },
         [](const Sampler& s) {
             // The second scale argument sits one place after the first. For gaussregh_ this gives
             // "s2sd (argument 7) must be finite and > 0, not -2", and for gaussreg1_ it names d0
             // at position 6.
             return arg(second(s.scale), s.scalepos + 1) + " must be finite and > 0, not -2";
         },
         30, true},
        {"m = 20", [&](Inputs&) {},
         [](const Sampler&) {
             // 20 is the largest m that is refused, since the rule is m > 20. This message names
             // no argument position.
             return std::string("needs m > 20 kept sweeps, the lag window of the numerical "
                                "standard error; m is 20");
         },
         20},
    };
    // Of the 11 x 9 = 99 pairs, 85 run: the three binary samplers skip the two scale faults, and
    // the eight others skip the response of 2.
    for (const Sampler& s : samplers()) {
        for (const Fault& f : faults) {
            // Has to come before the message is built, which would otherwise name an unnamed
            // argument at position 0.
            if (f.scale && s.scale.empty()) continue;
            // A fresh copy for each pair keeps one fault from leaking into the next. Binary
            // samplers start from the 0/1 response, because a continuous y would itself be refused
            // and hide the fault under test.
            Inputs d = s.binary ? binary : base;
            f.apply(d);
            const std::string want = f.msg(s);
            if (want.empty()) continue;
            SCOPED_TRACE(s.who + ": " + f.what);
            // Stores the state that set.seed(1) produces. The run below starts from the same seed,
            // so any draw it makes would leave a state different from s0.
            rtest::eval("set.seed(1); s0 <- .Random.seed");
            std::string out;
            // The nesting matters: seeded sets the seed and opens the random-number scope, thrown
            // turns the exception into text, and quietly captures what is printed around both. The
            // capture ends before out is read below.
            const std::string got = quietly([&] {
                return thrown([&] {
                    seeded(1, [&] {
                        s.run(d, f.m);
                        return 0;
                    });
                });
            }, &out);
            EXPECT_EQ(out, "");
            // Compares the whole text, not a part of it. A NaN in b0 must give "gaussregh_(): b0
            // (argument 4) must be finite; element 2 is NaN" for that sampler.
            EXPECT_EQ(got, s.who + "(): " + want);
            // R's TRUE arrives as 1 after the coercion to double.
            EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
        }
    }
}

// These routines have argument lists too different for the table of samplers, so each case spells
// out its complete call and its complete message. The table also holds checks specific to one
// routine, such as grid weights, block sizes and the Wishart prior.
TEST(RegressionChecks, PoissonAndSurSamplersRefuseBadInput) {
    const ptest::Data data = ptest::data(
        "set.seed(6); n <- 40; X <- cbind(1, runif(n)); y <- rpois(n, exp(0.5 + X[, 2]))");
    // A zero offset for each of the 40 observations, and a prior mean for the two columns of X.
    const arma::vec o(40, arma::fill::zeros), b0 = arma::zeros(2);
    const arma::mat B0 = arma::eye(2, 2);
    // The fault goes into a copy, because the other cases still need the finite data.y.
    arma::vec ynan = data.y;
    ynan(4) = arma::datum::nan;
    arma::vec onan = o;
    // Despite the name the bad value is an infinity; it is expected in the message as "element 2
    // is Inf".
    onan(1) = arma::datum::inf;
    // SUR: two equations, one regressor each after the intercept
    const arma::mat Y = arma::join_rows(data.X.col(1), data.X.col(1) * 2.0);
    const arma::mat XS = arma::join_rows(data.X, data.X);
    // Block sizes, one per equation. They sum to 4, which must agree with the columns of XS, the
    // length of b4 and the order of B4, while Om0 has one row per equation. The size cases below
    // each break one of these agreements.
    const arma::Col<int> k = {2, 2};
    arma::mat Ynan = Y;
    Ynan(3, 1) = arma::datum::nan;
    const arma::vec b4 = arma::zeros(4);
    const arma::mat B4 = arma::eye(4, 4), Om0 = arma::eye(2, 2);
    // A label for the trace, the call, and the full text expected from it. The calls capture the
    // locals above by reference and are run inside this test, while those locals still exist.
    const struct {
        const char* what;
        std::function<void()> run;
        std::string msg;
    } cases[] = {
        {"y NaN", [&] { poissreg_(ynan, data.X, o, b0, B0, 5.0, 1.0, 0, 30); },
         "poissreg_(): y (argument 1) must be finite; element 5 is NaN"},
        {"offset Inf", [&] { poissreg_(data.y, data.X, onan, b0, B0, 5.0, 1.0, 0, 30); },
         "poissreg_(): o (argument 3) must be finite; element 2 is Inf"},
        {"proposal nu 0", [&] { poissreg_(data.y, data.X, o, b0, B0, 0.0, 1.0, 0, 30); },
         "poissreg_(): nu (argument 6) must be finite and > 0, not 0"},
        {"SUR burn-in negative", [&] { gausssure_(Y, XS, k, b4, B4, 6.0, Om0, -5, 30); },
         "gausssure_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps"},
        {"SUR burn-in NA", [&] { gausssure_(Y, XS, k, b4, B4, 6.0, Om0, NA_INTEGER, 30); },
         "gausssure_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps"},
        {"SUR m = 20", [&] { gausssure_(Y, XS, k, b4, B4, 6.0, Om0, 0, 20); },
         "gausssure_(): needs m > 20 kept sweeps, the lag window of the numerical standard "
         "error; m is 20"},
        {"SUR Y NaN", [&] { gausssure_(Ynan, XS, k, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure_(): Y (argument 1) must be finite; row 4, column 2 is NaN"},
        {"conjugate y NaN", [&] { gaussregc_(ynan, data.X, b0, B0, B0, 1.0, 1.0); },
         "gaussregc_(): y (argument 1) must be finite; element 5 is NaN"},
        {"conjugate s2 prior mean 0", [&] { gaussregc_(data.y, data.X, b0, B0, B0, 0.0, 1.0); },
         "gaussregc_(): s2mean (argument 6) must be finite and > 0, not 0"},
        {"prior predictive s2 prior sd Inf",
         [&] { gaussregcpriorysim_(data.X, b0, B0, 1.0, arma::datum::inf, 10); },
         "gaussregcpriorysim_(): s2sd (argument 5) must be finite and > 0, not Inf"},
        {"t grid value 0",
         [&] { treg_(data.y, data.X, b0, B0, 1.0, 1.0, {4.0, 0.0}, {0.5, 0.5}, 0, 30); },
         "treg_(): nugrid (argument 7) must be finite and > 0; element 2 is 0"},
        {"t-link grid prior NaN",
         [&] {
             // Turns the counts into a 0/1 response, so the y check passes and the refusal comes
             // from the grid prior.
             bintprobit_(arma::conv_to<arma::vec>::from(data.y > 2.0), data.X, b0, B0, {4.0, 8.0},
                         {0.5, arma::datum::nan}, 0, 30);
         },
         "bintprobit_(): nuprior (argument 6) must be finite; element 2 is NaN"},
        {"proposal nu 1e-10", [&] { poissreg_(data.y, data.X, o, b0, B0, 1e-10, 1.0, 0, 30); },
         "poissreg_(): nu (argument 6) = 1e-10 is below 0.2, where the t proposal's "
         "chi-square(nu) draws underflow to 0"},
        {"SUR block sizes past X", [&] { gausssure_(Y, XS, {2, 3}, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure_(): k (argument 3) must hold block sizes that sum to at most the 4 columns "
         "of X; they sum to 5"},
        {"SUR Om0 of three equations",
         [&] { gausssure_(Y, XS, k, b4, B4, 6.0, arma::eye(3, 3), 0, 30); },
         "gausssure_(): Om0 (argument 7) must be 2 x 2 (one row and column per equation); it is "
         "3 x 3"},
        {"SUR one-column Y", [&] { gausssure_(Y.col(0), XS, k, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure_(): k (argument 3) must hold one block size per equation (column of Y), 1, "
         "not 2"},
        {"SUR B0 of the wrong order",
         [&] { gausssure_(Y, XS, k, b4, arma::eye(3, 3), 6.0, Om0, 0, 30); },
         "gausssure_(): B0 (argument 5) must be 4 x 4 (one row and column per coefficient); it "
         "is 3 x 3"},
        {"t grid value below 0.2",
         [&] { treg_(data.y, data.X, b0, B0, 1.0, 1.0, {4.0, 1e-300}, {0.5, 0.5}, 0, 30); },
         "treg_(): nugrid (argument 7) element 2 = 1e-300 is below 0.2, where a t(nu) "
         "variate (a t error, a t link's latent value) passes the largest double with "
         "probability 1.7e-62 a draw, and 5.5e-6 at 0.017, where t-link fits began to fail"},
        {"t grid prior negative",
         [&] { treg_(data.y, data.X, b0, B0, 1.0, 1.0, {4.0, 8.0}, {1.5, -0.5}, 0, 30); },
         "treg_(): nuprior (argument 8) must hold probabilities >= 0; element 2 is -0.5"},
        {"t grid prior all zero",
         [&] { treg_(data.y, data.X, b0, B0, 1.0, 1.0, {4.0, 8.0}, {0.0, 0.0}, 0, 30); },
         "treg_(): nuprior (argument 8) must hold probabilities of positive sum"},
        {"t-link grid prior too short",
         [&] {
             // The single weight is a valid probability and sums to 1, so its count against the
             // two grid values is the only thing wrong.
             bintprobit_(arma::conv_to<arma::vec>::from(data.y > 2.0), data.X, b0, B0, {4.0, 8.0},
                         {1.0}, 0, 30);
         },
         "bintprobit_(): nuprior (argument 6) must hold one probability per grid value, 2, not 1"},
        {"t errors nu 1e-300",
         [&] { tregnufixed_(data.y, data.X, b0, B0, 1.0, 1.0, 1e-300, 0, 0, 30); },
         "tregnufixed_(): the degrees of freedom nu = 1e-300 is below 0.2, where a t(nu) "
         "variate (a t error, a t link's latent value) passes the largest double with "
         "probability 1.7e-62 a draw, and 5.5e-6 at 0.017, where t-link fits began to fail"},
        {"t link nu 0.1",
         [&] {
             // The nu of 0.1 is positive and finite but under the 0.2 floor, so it is the floor
             // that must refuse it.
             bintprobitnufixed_(arma::conv_to<arma::vec>::from(data.y > 2.0), data.X, b0, B0, 0.1,
                                0, 30);
         },
         "bintprobitnufixed_(): the degrees of freedom nu = 0.1 is below 0.2, where a t(nu) "
         "variate (a t error, a t link's latent value) passes the largest double with "
         "probability 1.7e-62 a draw, and 5.5e-6 at 0.017, where t-link fits began to fail"},
        {"Poisson X without rows",
         [&] { poissreg_(arma::vec(), arma::mat(0, 2), arma::vec(), b0, B0, 5.0, 1.0, 0, 30); },
         "poissreg_(): X (argument 2) has no rows: there are no data to fit"},
        {"probit X without rows", [&] { binprobit_(arma::vec(), arma::mat(0, 2), b0, B0, 0, 30); },
         "binprobit_(): X (argument 2) has no rows: there are no data to fit"},
        {"y squares overflow",
         [&] { gaussreg_(data.y * 1e200, data.X, b0, B0, 1.0, 1.0, 0, 30); },
         "gaussreg_(): y (argument 1): its sum of squares overflows (its largest magnitude is " +
             kv::showvalue(arma::max(arma::abs(data.y)) * 1e200) + "); rescale it"},
        // the stacked entry's layout: y of 80 responses over n = 20 observations
        // is four equations; K against the columns of X
        {"stacked SUR of four equations against a 2 x 2 Om0",
         [&] { gausssure1_(vecr_(Y), 20, suremat_(XS, k), 4, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): Om0 (argument 8) must be 4 x 4 (one row and column per equation); it "
         "is 2 x 2"},
        {"stacked SUR K = 0",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 0, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): K (argument 4) must be the number of coefficients, the 4 columns of X "
         "(argument 3), and at least 1; not 0"},
        {"stacked SUR K = 3",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 3, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): K (argument 4) must be the number of coefficients, the 4 columns of X "
         "(argument 3), and at least 1; not 3"},
        {"stacked SUR K = 5",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 5, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): K (argument 4) must be the number of coefficients, the 4 columns of X "
         "(argument 3), and at least 1; not 5"},
        {"stacked SUR Om0 of three equations",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 4, b4, B4, 6.0, arma::eye(3, 3), 0, 30); },
         "gausssure1_(): Om0 (argument 8) must be 2 x 2 (one row and column per equation); it "
         "is 3 x 3"},
        {"stacked SUR X of another layout",
         [&] { gausssure1_(vecr_(Y), 40, XS, 4, b4, B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): X (argument 3) must have 80 rows, one per stacked response of y; it has "
         "40"},
        {"stacked SUR b0 short",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 4, arma::zeros(3), B4, 6.0, Om0, 0, 30); },
         "gausssure1_(): b0 (argument 5) must hold one prior mean per coefficient, 4, not 3"},
        {"stacked SUR nu0 = d + 1",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 4, b4, B4, 3.0, Om0, 0, 30); },
         "gausssure1_(): nu0 (argument 7) must be finite and exceed d + 1 = 3 (d equations), "
         "where the Wishart prior's mean of Omega, Om0, exists; not 3"},
        // the prior of the unstacked entry
        {"SUR nu0 2", [&] { gausssure_(Y, XS, k, b4, B4, 2.0, Om0, 0, 30); },
         "gausssure_(): nu0 (argument 6) must be finite and exceed d + 1 = 3 (d equations), "
         "where the Wishart prior's mean of Omega, Om0, exists; not 2"},
        {"SUR nu0 NaN", [&] { gausssure_(Y, XS, k, b4, B4, arma::datum::nan, Om0, 0, 30); },
         "gausssure_(): nu0 (argument 6) must be finite and exceed d + 1 = 3 (d equations), "
         "where the Wishart prior's mean of Omega, Om0, exists; not NaN"},
        {"SUR nu0 Inf", [&] { gausssure_(Y, XS, k, b4, B4, arma::datum::inf, Om0, 0, 30); },
         "gausssure_(): nu0 (argument 6) must be finite and exceed d + 1 = 3 (d equations), "
         "where the Wishart prior's mean of Omega, Om0, exists; not Inf"},
        {"SUR B0 not positive definite",
         [&] { gausssure_(Y, XS, k, b4, -B4, 6.0, Om0, 0, 30); },
         "gausssure_(): B0 (argument 5) must be a positive definite covariance matrix; its "
         "Cholesky factorisation fails, so it has no inverse to serve as the prior precision"},
        {"SUR Om0 singular",
         [&] { gausssure_(Y, XS, k, b4, B4, 6.0, arma::ones(2, 2), 0, 30); },
         "gausssure_(): Om0 (argument 7) must be a positive definite covariance matrix; its "
         "Cholesky factorisation fails, so it has no inverse to serve as the prior precision"},
        {"stacked SUR burn-in negative",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 4, b4, B4, 6.0, Om0, -5, 30); },
         "gausssure1_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps"},
        {"stacked SUR m = 3",
         [&] { gausssure1_(vecr_(Y), 40, suremat_(XS, k), 4, b4, B4, 6.0, Om0, 0, 3); },
         "gausssure1_(): needs m > 20 kept sweeps, the lag window of the numerical standard "
         "error; m is 3"},
    };
    // Same three conditions as in the table test above: no output, the exact message and an
    // untouched random state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        const std::string got =
            quietly([&] { return thrown([&] { seeded(1, [&] { c.run(); return 0; }); }); }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(got, c.msg);
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

// A huge nu0 pins Omega at Om0: the prior is proper and the draws are
// right, and the log marginal likelihood tends to that of the model with
// Omega = Om0 known, y ~ N(Xs b0, Xs B0 Xs' + I_n (x) Om0), in closed form.
// Up to about 1e12 the estimate meets that limit; beyond it the Wishart
// ordinates' terms of order nu0 d log(nu0) swamp their difference, and the
// estimate (0 at 1e300, with nse 0 from ordinates all alike) carries
// nse = +Inf.
TEST(RegressionChecks, SurLogMarginalLikelihoodOfAHugeNu0IsRightOrFlagged) {
    // Only the covariate column of X is used below; the Poisson y plays no part in this test.
    const ptest::Data data = ptest::data(
        "set.seed(6); n <- 40; X <- cbind(1, runif(n)); y <- rpois(n, exp(0.5 + X[, 2]))");
    // Separate noise, 40 rows by 2 columns, drawn after its own seed so that the responses stay
    // the same from run to run.
    rtest::eval("set.seed(3); e <- matrix(rnorm(80), 40, 2)");
    const arma::mat E = rtest::mat("e");
    // The first response has slope 1 on the covariate and the second slope 2, each with its own
    // column of noise.
    const arma::mat Y =
        arma::join_rows(data.X.col(1) + E.col(0), data.X.col(1) * 2.0 + E.col(1));
    const arma::mat XS = arma::join_rows(data.X, data.X);
    const arma::Col<int> k = {2, 2};
    const arma::vec b4 = arma::zeros(4);
    // The unequal diagonal makes the order of the equations matter. The same numbers are written
    // out again in the R expression for the limit, so the two must change together.
    const arma::mat B4 = arma::eye(4, 4), Om0 = arma::diagmat(arma::vec{1.0, 2.0});
    // The stacking must keep the two responses of an observation next to each other, since the
    // covariance in the limit has one 2 x 2 block per observation.
    rtest::put("ys", vecr_(Y));
    rtest::put("Xs", suremat_(XS, k));
    // Relies on b4 being zero and B4 the identity: the residual is then ys itself and Xs B0 Xs'
    // reduces to Xs Xs'. With another prior the expression would need both terms. S is 80 x 80,
    // and determinant() returns the modulus on the log scale, so no further log is taken.
    const double limit = rtest::num(
        "S <- Xs %*% t(Xs) + kronecker(diag(40), diag(c(1, 2)));"
        "-0.5 * (length(ys) * log(2 * pi) + c(determinant(S)$modulus) + sum(ys * solve(S, ys)))");
    // The values leave a gap between 1e10 and 1e13, on either side of the point where the estimate
    // stops being usable, so the test does not depend on exactly where that happens.
    for (const double nu0 : {1e8, 1e10, 1e13, 1e14, 1e16, 1e50, 1e300}) {
        SCOPED_TRACE(nu0);
        // Declared outside the lambda, which fills it by reference; the value that quietly returns
        // is a dummy.
        veksure r;
        quietly([&] {
            // The same seed for each nu0, so the runs differ only in the prior. The 500 kept
            // sweeps clear the minimum of more than 20.
            r = seeded(1, [&] { return gausssure_(Y, XS, k, b4, B4, nu0, Om0, 100, 500); });
            return 0;
        });
        // In this range the estimate must be usable: a finite standard error and a value within
        // 1e-4 of the closed form.
        if (nu0 <= 1e10) {
            EXPECT_TRUE(std::isfinite(r.nse));
            EXPECT_NEAR(r.logmarg, limit, 1e-4);
        } else {
            // An exact comparison works because infinity equals itself, while a NaN would fail it.
            // The estimate itself is not compared here, only its flag.
            EXPECT_EQ(r.nse, arma::datum::inf);
        }
    }
}

}  // namespace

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
    // The expected message is who followed by "(): ", so who keeps its trailing underscore. An
    // empty scale marks a sampler without an error-scale prior. Otherwise it must end in "mean",
    // because the name of the matching sd argument is made by cutting four characters.
    std::string who, scale;
    // Positions count from one and must follow the argument order of the call in run. The messages
    // derive the neighbours from them: the scale's sd is at scalepos + 1, lamstsd at lam + 1, cvec
    // at lam + 2 and alphasd at alpha + 1.
    int scalepos, lam, alpha;
    // Set for samplers whose response must be 0 or 1. It picks both the problem that is built and
    // the wording expected for a bad y.
    bool binary;
    // The two integers go to the sampler as its run lengths, n0 and then m. The checks place their
    // limit on m.
    Run run;
};

// These pass the checks by a margin: alphamean and alphasd give the shape 2^2 / 1^2 = 4 against a
// limit of 0.1, and nu = 5 is well above 0.2.
const double kappa = 1.0, alphamean = 2.0, alphasd = 1.0, nu = 5.0;

// The mixture samplers keep a reference to the caller's am and read it at each run, so a test can
// change the concentration's prior mean after building the list. The variable must outlive the
// list; passing a literal would leave a dangling reference.
std::vector<Sampler> samplers(const double& am) {
    // The return type is spelled out so that the record comes back as a reference; a plain auto
    // lambda would copy it. The closures below capture S by value, since this local is gone once
    // the list is returned.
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
             // kappa takes argument 11 here, which moves the scale prior to 12, lamstmean to 14
             // and am to 17.
             return dpmmuis2ireglamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf, B.A0_,
                                      B.A0f, B.L0pf_, B.bsizes, kappa, p.s2mean, p.s2sd,
                                      p.lamstmean, p.lamstsd, p.c, am, alphasd, n0, m);
         }},
        {"dpmregnufixedlamk_", "tau2mean", 11, 13, 16, false,
         [S, &am](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             // With no extra argument after bsizes, s2mean and s2sd are arguments 11 and 12,
             // lamstmean is 13 and am is 16. The problem's s2mean is passed in the place the
             // messages call tau2mean.
             return dpmregnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf, B.A0_,
                                       B.A0f, B.L0pf_, B.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                       p.lamstsd, p.c, am, alphasd, nu, n0, m);
         }},
        {"dpmregnufixedlamk1_", "tau2mean", 11, 14, 17, false,
         [S, &am](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             // The literal 15 sits at argument 13, between the scale prior and lamstmean, so
             // lamstmean and am each stand one place later than in dpmregnufixedlamk_.
             return dpmregnufixedlamk1_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                        B.A0_, B.A0f, B.L0pf_, B.bsizes, p.s2mean, p.s2sd, 15,
                                        p.lamstmean, p.lamstsd, p.c, am, alphasd, nu, n0, m);
         }},
        {"binprobnufixedlamk_", "", 0, 11, 0, true,
         [S](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             // Without a scale prior, lamstmean follows bsizes directly at argument 11.
             return binprobnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                        B.A0_, B.A0f, B.L0pf_, B.bsizes, p.lamstmean,
                                        p.lamstsd, p.c, n0, m);
         }},
        {"tbinprobnufixedlamk_", "", 0, 11, 0, true,
         [S](const Problem& p, int n0, int m) {
             const vekreg& B = S(p);
             // nu comes after cvec, at argument 14, so the positions up to 13 are the same as for
             // binprobnufixedlamk_.
             return tbinprobnufixedlamk_(p.y, B.B, B.beta0r_, B.beta0f, B.A0inv_, B.A0invf,
                                         B.A0_, B.A0f, B.L0pf_, B.bsizes, p.lamstmean,
                                         p.lamstsd, p.c, nu, n0, m);
         }},
    };
}

// For example, arg("lamstsd", 14) gives "lamstsd (argument 14)". Building the expected texts here
// keeps their form the same throughout.
std::string arg(const std::string& name, int pos) {
    return name + " (argument " + std::to_string(pos) + ")";
}

// One bad input: how it changes the problem (and the concentration's prior
// mean), and the message after "who(): ", from the sampler's positions.
struct Fault {
    // Only labels the trace of a failing case; it takes no part in the comparison.
    const char* what;
    // The second parameter is the test's am, the same variable the mixture samplers refer to, so
    // assigning to it changes what they receive.
    std::function<void(Problem&, double&)> apply;
    // Sees the sampler but not the spoiled problem, so any number the message quotes must be a
    // literal or be captured from an unspoiled problem.
    std::function<std::string(const Sampler&)> msg;
    // 30 is past the limit of m > 20, so the run length is not what gets refused unless an entry
    // sets it.
    int m = 30;
    // An entry with a flag set is skipped for samplers that lack the prior in question. The flags
    // follow m in the braces, so such an entry has to write out 30 first.
    bool scale = false, alpha = false;  // needs a scale prior, a concentration
};

// Crosses every sampler with the list of bad inputs. A case passes when the message matches in
// full, nothing was printed and R's generator state is untouched. A final loop runs each sampler
// on good input, which shows that the checks do not simply refuse everything.
TEST(AdditiveChecks, BadInputIsRefusedBeforeAnythingIsDrawn) {
    // a fresh problem per case (the record is not copied); a binary
    // response for the probit samplers
    auto problem = [](bool binary) {
        // Gives 40 observations and 6 columns in blocks of 1, 4 and 1. The expected values below
        // are read from separate calls, so the same arguments must give the same numbers each
        // time.
        Problem p = wide_problem(40, 5, 15, 1.0, 2.0);
        // Splitting at the mean puts both 0 and 1 in the response, as long as y is not constant.
        if (binary) p.y = arma::conv_to<arma::vec>::from(p.y > arma::mean(p.y));
        return p;
    };
    const double nan = arma::datum::nan, inf = arma::datum::inf;
    // Read before any case is spoiled; the case that flips the sign of this entry expects to see
    // its negative.
    const double l00 = problem(false).S.L0pf_(0)(0, 0);
    // the spline block (block 2, coefficients 2 to 5) of the coherent record
    const Problem good = problem(false);
    // submat takes zero-based, inclusive corners, so 1 to 4 are coefficients 2 to 5. L1 is the
    // upper factor R of A1, with R'R = A1 up to rounding.
    const arma::mat L1 = good.S.L0pf_(1), A1 = good.S.A0inv_.submat(1, 1, 4, 4);
    // The first prior mean of block 2 is element 2 of the whole vector, because block 1 holds a
    // single coefficient.
    const double b1 = good.S.beta0r_(1);
    // Stops just before the value of R'R; each case using it appends that value, its row and
    // column within the block, and the value the block holds there.
    const std::string factor = arg("L0pf_", 9) + " entry 2 must be the Cholesky factor R of block 2 "
                                                 "of " + arg("A0inv_", 5) + ", R'R = the block to "
                                                 "rounding; R'R has ";
    // The indices in apply count from zero while the messages count from one: p.y(3) is reported
    // as element 4. Closures that capture by reference use the locals above, so the array must
    // stay in this scope.
    const Fault faults[] = {
        {"y NaN", [&](Problem& p, double&) { p.y(3) = nan; },
         [](const Sampler& s) {
             // A NaN in a binary response is reported as a value other than 0 or 1, not as a
             // non-finite one.
             return s.binary ? arg("y", 1) + " must hold 0 or 1 only; element 4 is NaN"
                             : arg("y", 1) + " must be finite; element 4 is NaN";
         }},
        {"y NA", [&](Problem& p, double&) { p.y(0) = NA_REAL; },
         [](const Sampler& s) {
             // R's NA is itself a NaN with a particular payload, so this case requires the check
             // to tell the two apart and print NA.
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
             // Both values are positive and finite, so they pass one by one. Only the derived
             // numbers fail: 1e-300 squared underflows to 0 and 1e300 squared overflows to Inf,
             // which leaves shape and rate at 0.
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
             // Cuts "mean" and adds "sd": "s2mean" becomes "s2sd" and "tau2mean" becomes "tau2sd".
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
             // The shape is 0.01^2 / 1^2 = 0.0001, using the alphasd of 1 set at the top; changing
             // that constant changes this text.
             return arg("alphamean", s.alpha) + " and " + arg("alphasd", s.alpha + 1) +
                    " give the concentration's gamma prior the shape mean^2 / sd^2 = 0.0001; "
                    "below 0.1 its draws underflow to 0, where the chain stays";
         },
         30, false, true},
        {"y squares overflow", [&](Problem& p, double&) { p.y(0) = 1e200; },
         [](const Sampler& s) {
             // The element is finite, but its square would be 1e400, beyond the largest double of
             // about 1.8e308. A binary sampler refuses it earlier for not being 0 or 1.
             return s.binary ? arg("y", 1) + " must hold 0 or 1 only; element 1 is 1e+200"
                             : arg("y", 1) + ": its sum of squares overflows (its largest "
                                             "magnitude is 1e+200); rescale it";
         }},
        // the basis record: blocks of 1, 4 and 1 coefficients
        {"B without rows",
         [&](Problem& p, double&) {
             // y is emptied as well, so the row counts still agree and the refusal is about having
             // no data, not about a mismatch.
             p.S.B.set_size(0, p.S.B.n_cols);
             p.y.reset();
         },
         [](const Sampler&) { return arg("B", 2) + " has no rows: there are no data to fit"; }},
        {"bsizes short of the columns", [&](Problem& p, double&) { p.S.bsizes(1) = 3; },
         [](const Sampler&) {
             // The sizes become 1, 3 and 1, which sum to 5.
             return arg("bsizes", 10) + " must hold block sizes that sum to the 6 columns of B; "
                                        "they sum to 5";
         }},
        {"bsizes of a zero block", [&](Problem& p, double&) { p.S.bsizes = {1, 5, 0}; },
         [](const Sampler&) {
             // 1 + 5 + 0 is still 6, so the sum is right and the zero size is what must be caught.
             return arg("bsizes", 10) + " must hold block sizes >= 1; element 3 is 0";
         }},
        {"bsizes empty", [&](Problem& p, double&) { p.S.bsizes.reset(); },
         [](const Sampler&) { return arg("bsizes", 10) + " must hold at least one block size"; }},
        {"bsizes out of order", [&](Problem& p, double&) { p.S.bsizes = {4, 1, 1}; },
         [](const Sampler&) {
             // These sizes are positive and sum to 6, so the vector looks valid alone. The
             // disagreement shows only against beta0f, whose first entry holds 1 mean where block
             // 1 now claims 4.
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
             // Means and sds are shortened together, so the two still match each other and only
             // the number of blocks is wrong.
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
             // Entry 3 receives block 2's factor: a valid 4 x 4 factor, in the place of a block
             // with one coefficient.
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
             // The value depends on the problem, so the text is formatted with kv::showvalue
             // instead of being written as a literal.
             return arg("L0pf_", 9) + " entry 1 must be a Cholesky factor, with a positive "
                                      "diagonal; its row 1, column 1 is " +
                    kv::showvalue(-l00);
         }},
        // the record hangs together: A0inv_ of the columns of B, block
        // diagonal, its blocks factored by L0pf_, beta0f the blocks of beta0r_
        {"y and B of different rows", [&](Problem& p, double&) { p.y.shed_row(0); },
         [](const Sampler&) {
             // Dropping one of the 40 observations leaves 39, and y is the side that sets the
             // expected count.
             return arg("B", 2) + " must have 39 rows, one per observation of y; it has 40";
         }},
        {"beta0r_ short of the columns", [&](Problem& p, double&) { p.S.beta0r_.shed_row(5); },
         [](const Sampler&) {
             return arg("beta0r_", 3) + " must hold one prior mean per column of B, 6; it holds 5";
         }},
        {"A0inv_ short of the columns", [&](Problem& p, double&) { p.S.A0inv_.shed_row(0); },
         [](const Sampler&) {
             return arg("A0inv_", 5) + " must be 6 x 6 (one row and column per column of B); it "
                                       "is 5 x 6";
         }},
        {"A0inv_ with a negative diagonal", [&](Problem& p, double&) { p.S.A0inv_(5, 5) = -1.0; },
         [](const Sampler&) {
             return arg("A0inv_", 5) + " must be a prior precision, with a positive diagonal; its "
                                       "row 6, column 6 is -1";
         }},
        {"A0inv_ asymmetric off the blocks", [&](Problem& p, double&) { p.S.A0inv_(0, 5) = 0.5; },
         [](const Sampler&) {
             // Row 1 is block 1 and column 6 is block 3, so the entry lies outside the diagonal
             // blocks. The factors in L0pf_ cover single blocks and could not represent it.
             return arg("A0inv_", 5) + " must be block diagonal in the blocks of bsizes "
                                       "(argument 10), as its factors L0pf_ (argument 9) describe "
                                       "it; its row 1, column 6 (blocks 1 and 3) is 0.5";
         }},
        {"A0inv_ asymmetric within a block", [&](Problem& p, double&) { p.S.A0inv_(3, 2) += 0.5; },
         [&](const Sampler&) {
             // Element (3, 2) of the whole matrix is (2, 1) of the block, as the block starts at
             // index 1, hence row 3, column 2 in the message. Only the lower element changes, so a
             // comparison of upper triangles alone would miss it.
             const arma::mat G = L1.t() * L1;
             return factor + kv::showvalue(G(2, 1)) + " at the block's row 3, column 2, the block " +
                    kv::showvalue(A1(2, 1) + 0.5);
         }},
        {"L0pf_ entry transposed", [&](Problem& p, double&) { p.S.L0pf_(1) = p.S.L0pf_(1).t(); },
         [&](const Sampler&) {
             // Transposing leaves the diagonal positive and moves L1(0, 1) to row 2, column 1, so
             // the triangular shape is what fails.
             return arg("L0pf_", 9) + " entry 2 must be the upper triangular Cholesky factor of "
                                      "block 2 of " + arg("A0inv_", 5) + "; its row 2, column 1, "
                                      "below the diagonal, is " + kv::showvalue(L1(0, 1));
         }},
        {"L0pf_ entry scaled by 10", [&](Problem& p, double&) { p.S.L0pf_(1) *= 10.0; },
         [&](const Sampler&) {
             // The scaled factor is still upper triangular with a positive diagonal, but R'R grows
             // a hundredfold. G is formed from the scaled factor, as the check sees it, and
             // differs from the block at its very first element.
             const arma::mat G = (10.0 * L1).t() * (10.0 * L1);
             return factor + kv::showvalue(G(0, 0)) + " at the block's row 1, column 1, the block " +
                    kv::showvalue(A1(0, 0));
         }},
        {"L0pf_ entry scaled by 1e200", [&](Problem& p, double&) { p.S.L0pf_(1) *= 1e200; },
         [&](const Sampler&) {
             // The scaled entry is finite, but its square overflows, so R'R is Inf; the comparison
             // must refuse that rather than let it through.
             return factor + "Inf at the block's row 1, column 1, the block " +
                    kv::showvalue(A1(0, 0));
         }},
        {"beta0f disagreeing with beta0r_", [&](Problem& p, double&) { p.S.beta0f(1)(0) += 3.0; },
         [&](const Sampler&) {
             // Only the blockwise copy of the means moves, by 3, while beta0r_ keeps b1; the
             // message quotes both.
             return arg("beta0f", 4) + " entry 2 must hold the prior means of block 2 of " +
                    arg("beta0r_", 3) + "; its element 1 is " + kv::showvalue(b1 + 3.0) +
                    " where " + arg("beta0r_", 3) + " holds " + kv::showvalue(b1);
         }},
        // one element per block, as the registered routines pass them
        {"lambda* prior means past the blocks",
         [&](Problem& p, double&) { p.lamstmean = arma::join_cols(p.lamstmean, arma::vec{1.0}); },
         [](const Sampler& s) {
             // Only the means are lengthened here; lamstsd keeps 3 elements, and the count against
             // the blocks is what is reported.
             return arg("lamstmean", s.lam) + " must have one element per block of bsizes, 3; "
                                              "it has 4";
         }},
        {"m = 20", [&](Problem&, double&) {},
         [](const Sampler&) {
             // The problem is left intact and m sits exactly on the limit, which pins the
             // comparison as strict: 20 is refused and 21 runs below.
             return std::string("needs m > 20 kept sweeps, the lag window of the numerical "
                                "standard error; m is 20");
         },
         20},
    };
    // Declared before the sampler list, which holds a reference to it for the whole loop.
    double am = alphamean;
    for (const Sampler& s : samplers(am)) {
        for (const Fault& f : faults) {
            if ((f.scale && s.scale.empty()) || (f.alpha && s.alpha == 0)) continue;
            SCOPED_TRACE(s.who + ": " + f.what);
            Problem p = problem(s.binary);
            // An earlier entry may have left -1 or 0.01 here, so the value is restored before
            // apply; otherwise later cases would fail for the wrong reason.
            am = alphamean;
            f.apply(p, am);
            // Seeding creates .Random.seed and puts it in a known state, and s0 keeps a copy. This
            // has to come after the problem is built and before the run, so that only the
            // sampler's own draws could change the state.
            rtest::eval("set.seed(1); s0 <- .Random.seed");
            std::string out;
            // thrown turns the exception into its message and quietly collects whatever was
            // printed into out, so one run serves all the checks below.
            const std::string got = quietly([&] { return thrown([&] { s.run(p, 2, f.m); }); }, &out);
            EXPECT_EQ(out, "");
            EXPECT_EQ(got, s.who + "(): " + f.msg(s));
            // Any draw from R's generator changes .Random.seed, so an identical state shows that
            // the refusal came before sampling. R's TRUE arrives as 1.
            EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
        }
    }
    // what the checks let through runs: the shortest run with a standard error
    am = alphamean;
    for (const Sampler& s : samplers(am)) {
        SCOPED_TRACE(s.who);
        // 21 is the smallest m the limit admits. The temporary problem lives until the whole
        // expression ends, so the references the closures take into it stay valid during the run.
        const vekreg r = quietly([&] { return s.run(problem(s.binary), 0, 21); });
        EXPECT_TRUE(std::isfinite(r.logmarg));
        EXPECT_TRUE(std::isfinite(r.nse));
    }
}

// Covers the samplers that take two block precisions and the lower limit on nu. These calls have
// argument lists of their own, so each case holds a ready closure and its complete message,
// sampler name included.
TEST(AdditiveChecks, TwoBlockPriorsAndDegreesOfFreedomAreRefusedBeforeAnythingIsDrawn) {
    // the two smooth blocks (4 and 1 coefficients) of a design with a sixth
    // column past them
    const Problem q = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
    // Adds a sixth column of ones to B while the priors still describe 4 + 1 = 5 coefficients.
    Problem wider = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
    wider.S.B = arma::join_rows(q.S.B, arma::ones(40));
    Problem binary = wide_problem(40, 5, 15, 1.0, 2.0);
    binary.y = arma::conv_to<arma::vec>::from(binary.y > arma::mean(binary.y));
    // The conjugate sampler wants the sizes to match the columns exactly, so 4 + 1 = 5 against 6
    // is refused.
    const std::string blocks = " must hold two square block precisions whose sizes sum to the 6 "
                               "columns of B; they are 4 x 4 and 1 x 1";
    // the Student-t sampler leaves coefficients past its blocks unscaled
    arma::field<arma::mat> larger = wider.S.A0invf;
    // The t sampler accepts fewer coefficients than columns, so the wider design alone would not
    // be refused on this ground. A 6 x 6 first block makes 6 + 1 = 7, one too many. The field is a
    // copy, so wider keeps its own blocks.
    larger(0) = arma::eye(6, 6);
    // Shared by the t error and t link cases, since both must explain the limit in the same words;
    // each puts its sampler name and nu in front.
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
             // Called directly, so that larger can stand in for the problem's own precisions as
             // argument 6.
             const vekreg& S = wider.S;
             tregnufixedlam2_(wider.y, S.B, S.beta0r_, S.A0inv_, S.A0f, larger, 0.5, 1.0,
                              wider.lamstmean, wider.lamstsd, wider.c, 5.0, 0, 30);
         },
         "tregnufixedlam2_(): A0invf (argument 6) must hold two square block precisions whose "
         "sizes sum to at most the 6 columns of B; they are 6 x 6 and 1 x 1"},
        {"two blocks, B without rows",
         [&] {
             Problem p = smooth_only(wide_problem(40, 5, 15, 1.0, 2.0));
             // B keeps 5 columns, which agree with the block sizes 4 and 1, so only the missing
             // rows remain to be refused.
             p.S.B.set_size(0, 5);
             p.y.reset();
             run_conj2(p, 0, 30, 1);
         },
         "gaussregclam2_(): B (argument 2) has no rows: there are no data to fit"},
        {"t errors nu 1e-300", [&] { run_t(wide_problem(40, 5, 15, 1.0, 2.0), 1e-300, 0, 30, 1); },
         "tregnufixedlamk_(): the degrees of freedom nu = 1e-300" + df},
        {"t link nu 1e-300",
         [&] {
             // The link sampler needs a response of 0 and 1; with the continuous one, the check on
             // y could speak instead of the one on nu.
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

// The record as the basis builder makes it passes the record checks,
// whatever the covariates' ranges and knot counts (the builder's own
// refusals aside): its factors meet their blocks far within the tolerance.
TEST(AdditiveChecks, TheBuildersRecordIsNeverRefused) {
    // Counts the combinations the builder accepted, out of 6 seeds x 5 ranges x 4 knot counts =
    // 120.
    int built = 0;
    for (int seed = 1; seed <= 6; ++seed)
        for (const char* range : {"1e-3", "1", "50", "500", "5e4"})
            for (const int knots : {5, 8, 13, 20}) {
                SCOPED_TRACE(std::to_string(seed) + ", range " + range + ", " +
                             std::to_string(knots) + " knots");
                // The range stays a string because it is pasted into R code. z2 is centred on 1e4,
                // so a range of 1e-3 makes its spread tiny beside its level, while 5e4 spreads it
                // from -4e4 to 6e4.
                const std::string data =
                    "set.seed(" + std::to_string(seed) + "); n <- 150; x <- rnorm(n, 1e3, 1e2);"
                    "z1 <- runif(n, 0, " + range + "); z2 <- runif(n, -1, 1) * " + range +
                    " + 1e4; yt <- rnorm(n)";
                Problem p;
                // thrown answers "no exception" when nothing was thrown; any other text means the
                // builder refused, and there is no record to check.
                if (thrown([&] {
                        p = make_problem(data, "yt", "cbind(1, x)", "cbind(z1, z2)",
                                         {knots, knots}, arma::vec(6, arma::fill::ones));
                    }) != "no exception")
                    continue;  // a spline prior the builder cannot factor
                ++built;
                const vekreg& S = p.S;
                EXPECT_EQ(thrown([&] {
                              // The checks are called directly, without a sampler, so the many
                              // combinations cost no sampling.
                              kv::checkblocks("sampler", {p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_,
                                                          S.L0pf_, S.bsizes},
                                              p.lamstmean, p.lamstsd, p.c, 13);
                          }),
                          "no exception");
            }
    // Refused combinations are skipped, so without this floor the test could pass having checked
    // almost nothing; more than two thirds of the 120 must be built.
    EXPECT_GT(built, 80);
}

// The stand-alone mixture samplers refuse what their design, start and
// prior cannot take, in their own words, before anything is drawn.
TEST(AdditiveChecks, StandAloneMixtureSamplersRefuseBadInputBeforeAnythingIsDrawn) {
    // an intercept and x; z1 on [0, 500] (6 equally spaced knots), z2 on
    // [-2e4, 2e4] (5 quantile knots), z3 linear: 12 coefficients
    rtest::eval("set.seed(45); n <- 20; x <- runif(n); z1 <- runif(n, 0, 500);"
                "z2 <- runif(n, -2e4, 2e4); z3 <- rnorm(n); y <- 1 + x + rnorm(n)");
    // The 12 coefficients are 2 from X, 6 - 1 = 5 and 5 - 1 = 4 from the two splines, and 1 for
    // z3, whose 3 knots make it enter linearly. b0 and B0 must have this size.
    const Design base{rtest::vec("y"), rtest::mat("cbind(1, x)"), rtest::mat("cbind(z1, z2, z3)"),
                    {6, 5, 3}, {0, 1, 1}, arma::zeros(12), 10.0 * arma::eye(12, 12)};
    // Fills a column with ten 0s and ten 1s. As a spline of 6 knots its 5 basis columns add only
    // one independent direction, so the rank falls from 12 to 8; at quantile knots the first two
    // both land on 0.
    const auto twovalued = [](arma::mat& Z, arma::uword j) {
        for (arma::uword i = 0; i < Z.n_rows; ++i) Z(i, j) = static_cast<double>(i % 2);
    };
    // A case completes this with the rank and the column count, as in "11 for 12", then the
    // tolerance text and the column to blame.
    const std::string rank = "the design of X (argument 2) and Z (argument 3) must have linearly "
                             "independent columns for the least-squares start (B'B)^-1 B'y: its "
                             "rank is ";
    // The tolerance grows with the number of columns: for 12 it is sqrt(12 x 2.2e-16), about
    // 5.2e-8. This text fits only designs with 12 columns, so the 13-column case builds its own.
    const std::string below = " columns, counting singular values of its columns scaled to unit "
                              "length below " + kv::showvalue(std::sqrt(12 * arma::datum::eps)) +
                              " of the largest; ";
    const std::string covariance = "B0 (argument 8) must be a positive definite covariance "
                                   "matrix; its Cholesky factorisation fails, so it has no "
                                   "inverse to serve as the prior precision";
    const struct {
        const char* what;
        // Receives a copy of base, so a case need not undo its change.
        std::function<void(Design&)> spoil;
        std::string msg;
    } cases[] = {
        {"y short of the rows", [](Design& d) { d.y.shed_row(0); },
         "X (argument 2) must have 19 rows, one per observation of y; it has 20"},
        {"Z short of the rows", [](Design& d) { d.Z.shed_row(3); },
         "Z (argument 3) must have 20 rows, one per observation of y; it has 19"},
        {"nknots short of the columns of Z", [](Design& d) { d.nknots = {6, 5}; },
         "nknots (argument 4) must have one element per column of Z, 3, not 2"},
        {"b0 too long", [](Design& d) { d.b0.zeros(13); },
         "b0 (argument 7) must hold one prior mean per column of the design, 12, not 13"},
        {"B0 too small", [](Design& d) { d.B0 = arma::eye(11, 11); },
         "B0 (argument 8) must be 12 x 12 (one row and column per column of the design); it is "
         "11 x 11"},
        {"B0 not positive definite", [](Design& d) { d.B0(4, 4) = -1.0; }, covariance},
        {"X with a zero column", [](Design& d) { d.X.col(1).zeros(); },
         rank + "11 for 12" + below + "column 2 of X (argument 2) is all zero"},
        {"X with a duplicated column",
         [](Design& d) {
             // The third column repeats x. b0 and B0 grow to 13 with it, so their size checks pass
             // and the dependence between columns is what is found: rank 12 for 13.
             d.X = arma::join_rows(d.X, d.X.col(1));
             d.b0.zeros(13);
             d.B0 = arma::eye(13, 13);
         },
         rank + "12 for 13 columns, counting singular values of its columns scaled to unit "
                "length below " + kv::showvalue(std::sqrt(13 * arma::datum::eps)) +
             " of the largest; column 3 of X (argument 2) depends on the columns before it"},
        {"a constant spline column", [](Design& d) { d.Z.col(0).fill(3.0); },
         "Z (argument 3) column 1 is constant (3): a spline needs a range; give it at most 4 "
         "knots to enter linearly, or drop it"},
        {"a constant linear column beside the intercept", [](Design& d) { d.Z.col(2).fill(3.0); },
         rank + "11 for 12" + below +
             "column 3 of Z (argument 3) (entering linearly) depends on the columns before it; "
             "drop it"},
        {"a two-valued spline column", [&](Design& d) { twovalued(d.Z, 0); },
         rank + "8 for 12" + below +
             "column 2 of the spline basis of column 1 of Z (argument 3) (6 knots) depends on "
             "the columns before it; give that column of Z fewer knots, or at most 4 to enter "
             "linearly"},
        {"a two-valued column on quantile knots", [&](Design& d) { twovalued(d.Z, 1); },
         "Z (argument 3) column 2 takes its 5 knots at quantiles (knottype 1), and its knots 1 "
         "and 2 coincide at 0: it has too few distinct values for them; give it fewer knots, or "
         "equally spaced ones (another knottype)"},
    };
    // Both samplers take the design, start and prior at the same positions, 1 to 8, so one table
    // of messages serves both and only the name in front differs.
    for (const bool scale : {false, true}) {
        const std::string who = scale ? "bayesadddpmreg_" : "bayesadddpmmuis2ireg_";
        for (const auto& c : cases) {
            SCOPED_TRACE(who + ": " + c.what);
            // A fresh copy per case keeps one spoiled design from leaking into the next.
            Design d = base;
            c.spoil(d);
            // The base data were drawn with R's generator, so the state is set again here, just
            // before the call, to have a fixed point for the comparison.
            rtest::eval("set.seed(1); s0 <- .Random.seed");
            std::string out;
            const std::string got = quietly([&] {
                return thrown([&] {
                    if (scale)
                        bayesadddpmreg_(d.y, d.X, d.Z, d.nknots, d.knottype, 4.0, d.b0, d.B0, 0.5,
                                        1.0, 1.0, 1.0, 2, 30);
                    else
                        bayesadddpmmuis2ireg_(d.y, d.X, d.Z, d.nknots, d.knottype, 0.0, d.b0,
                                              d.B0, 1.0, 0.5, 1.0, 1.0, 1.0, 2, 30);
                });
            }, &out);
            EXPECT_EQ(out, "");
            EXPECT_EQ(got, who + "(): " + c.msg);
            // Together with the empty output above, this shows that the sampler stopped before its
            // first draw.
            EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
        }
    }
}

}  // namespace

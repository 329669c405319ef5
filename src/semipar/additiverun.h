// Pieces shared by the additive-model samplers (with the run checks and the
// sweep line of toolkit/sweeps.h, included here): the block prior built once
// per run (and the two-block layout of the two-block samplers), the split
// into two regimes, the conjugate start draw, the chain of smoothing
// precisions, the tail of a run (posterior means, the lambda* ordinate, the
// result record, the prior terms and the numerical standard error) and the
// samplers' progress text.
// A sampler file keeps its sweep loops, its reduced runs and its own log
// marginal likelihood expression; everything else it takes from here.
#pragma once

#include <RcppArmadillo.h>
#include <initializer_list>

#include "toolkit/sweeps.h"
#include "toolkit/vekreg.h"
#include "updates/crossdraws.h"

namespace kv {

// The checks an additive sampler makes before its first draw, naming the
// arguments by position: y, B, beta0r_, beta0f, A0inv_ and L0pf_
// (arguments 1 to 5 and 9) finite, the sum of squares of y finite, and the
// lambda* prior means, standard deviations and scales c (arguments lampos
// to lampos + 2) finite and > 0, with finite gamma parameters; then the
// basis record hangs together (checkblocks).
struct additivecall {
    const arma::vec& y;
    const arma::mat& B;
    const arma::vec& beta0r_;
    const arma::field<arma::vec>& beta0f;
    const arma::mat& A0inv_;
    const arma::field<arma::mat>& L0pf_;
    const arma::Col<int>& bsizes;
};
void checkadditive(const char* who, const additivecall& a, const arma::vec& lamstmean,
                   const arma::vec& lamstsd, const arma::vec& cvec, int lampos);

// The basis record of an additive sampler hangs together: B has rows (data
// to fit), one per observation of y; bsizes (argument 10) holds J >= 1 block sizes >= 1 that sum to
// the k columns of B; beta0r_ holds k means; beta0f and L0pf_ hold at least
// J entries, entry j of beta0f bsizes_j means and entry j of L0pf_ a
// bsizes_j x bsizes_j Cholesky factor (positive diagonal); A0inv_ is k x k
// with a positive diagonal, block diagonal in the blocks of bsizes, entry j
// of L0pf_ the upper triangular Cholesky factor of its block j and entry j
// of beta0f block j of beta0r_, all to rounding (a tolerance relative to
// the block's scale); the lambda* prior means, standard deviations and
// scales (arguments lampos to lampos + 2) one element per block each, as
// the registered routines pass them. Costs O(k^2 + sum of bsizes_j^3),
// once per run.
void checkblocks(const char* who, const additivecall& a, const arma::vec& lamstmean,
                 const arma::vec& lamstsd, const arma::vec& cvec, int lampos);

// The data and the two block precisions of a two-block sampler: y of finite
// sum of squares, B with rows, and the entries 0 and 1 of A0invf (argument
// pos, named name) square, of sizes that sum to the columns of B, or to at
// most those with further coefficients past the blocks (fewer than two
// entries fail in twoblocks, as it says).
void checktwoblocks(const char* who, const arma::vec& y, const arma::mat& B,
                    const arma::field<arma::mat>& A0invf, const char* name, int pos,
                    bool further);

// The block prior of an additive run, built once: the stacked prior mean
// beta0r_ and the per-block means beta0f, the unscaled prior precision
// A0inv_, the blocks' Cholesky factors L0pf_, the block sizes, the lambda*
// prior means with their gamma prior pairs (lamstnu0, lamstd0) from the means
// and standard deviations, and the scales cvec (lambda_j = lambda*_j / c_j);
// k coefficients (the columns of the design) in J blocks. It refers to the
// caller's arrays, which must outlive it. A sampler with two regimes or a
// conjugate prior builds one per coefficient set.
struct blockprior {
    blockprior(int k, const arma::vec& beta0r_, const arma::field<arma::vec>& beta0f,
               const arma::mat& A0inv_, const arma::field<arma::mat>& L0pf_,
               const arma::Col<int>& bsizes, const arma::vec& lamstmean,
               const arma::vec& lamstsd, const arma::vec& cvec);
    const arma::vec& beta0r_;
    const arma::field<arma::vec>& beta0f;
    const arma::mat& A0inv_;
    const arma::field<arma::mat>& L0pf_;
    const arma::Col<int>& bsizes;
    const arma::vec& lamstmean;
    const arma::vec& cvec;
    arma::vec lamstnu0, lamstd0;
    int k, J;
};

// The two smoothed blocks of the two-block samplers, laid out as the basis
// builder lays out its blocks: coefficients 0..k1-1 with the precision
// A0invf(0) (k1 x k1) and k1..k1+k2-1 with A0invf(1), their prior means from
// beta0r_ and their Cholesky factors, for a blockprior of two blocks (which
// leaves coefficients past them at the precision of A0inv_). A0invf with
// fewer than two entries fails with "field::operator(): index out of
// bounds".
struct twoblocks {
    twoblocks(const arma::vec& beta0r_, const arma::field<arma::mat>& A0invf);
    arma::Col<int> bsizes;
    arma::field<arma::vec> beta0f;
    arma::field<arma::mat> L0pf_;
};

// The per-block members of a two-block result in place of the vector ones:
// lambar1, lambar2 from r.lambar and priorlamst1, priorlamst2 (the log gamma
// prior densities of T.lamstbar(0), T.lamstbar(1); 0 for a block that the
// lambda* ordinate leaves out, see movedblocks); lambar is emptied and
// priorlamst, nu0 and d0 unset.
struct runtail;
void twoblockmembers(vekreg& r, const runtail& T);

// The prior precision B0inv = A0inv_ with block j scaled by lambda_j, and
// B0invb0 = B0inv beta0r_.
void scaledprior(const blockprior& P, const arma::vec& lambda, arma::mat& B0inv,
                 arma::vec& B0invb0);

// The rows of y and X split at tau: regime a (rows 0..tau-1, na of them) and
// regime b (rows tau..n-1), each in the order of y. A tau outside 1..n-1
// gives a row range that rows() rejects ("Col::rows(): indices out of
// bounds or incorrectly used").
struct regimes {
    arma::vec ya, yb;
    arma::mat Xa, Xb;
    int na, nb;
};
regimes split(const arma::vec& y, const arma::mat& X, int tau);

// The one-regime start of a run under P: one joint conjugate draw of
// (beta, s2) from the cross-products of C (n observations), the prior
// precision at lambda = lamstmean / cvec and the variance prior
// IG(nu0/2, d0/2) (betas2drawcross by the exported route: betas2reggen1_'s
// own draw, the same gamma variate and k normals, where its scale keeps six
// digits; formed from the residual where it does not); returns its record
// (betadraw, s2draw).
vekreg conjugatestart(const blockprior& P, const regcross& C, int n, double nu0, double d0);
// The same from the data y and the design B.
vekreg conjugatestart(const blockprior& P, const arma::vec& y, const arma::mat& B, double nu0,
                      double d0);

// The smoothing precisions of a run: the current lambda (which scales the
// prior), the last lambda* with its posterior pairs (nu1, d1) from
// lamstgen_, and their kept draws, one column per kept sweep.
struct lamchain {
    arma::vec lambda, lamst, nu1, d1;
    arma::mat lamd, lamstd, nu1d, d1d;
    arma::vec nu0, d0;  // the blocks' prior pairs (lamstnu0, lamstd0)
};

// The chain of P's J blocks at lambda = lamstmean / cvec, with m zero
// columns of draws.
lamchain lamchainstart(const blockprior& P, int m);

// Draws lambda* of the blocks given beta (one gamma variate per block, block
// 0 first) and sets lambda = lambda* / c; sweep i >= 0 is stored in column i.
// Under a conjugate prior (beta | s2 with precision B0inv / s2) block j's
// quadratic form is scaled by c_j s2 instead of c_j.
void lamchaindraw(const arma::vec& beta, const blockprior& P, int i, lamchain& L,
                  double s2 = 1.0);

// Rao-Blackwellised log ordinate of lambda* at lamstbar: the log of the mean
// over sweeps of prod_j Gamma(lamstbar_j; nu1_ji / 2, rate d1_ji / 2) over
// the blocks j of `blocks`, with nu1 and d1 holding one row per block and one
// column per sweep. w gets the scaled per-sweep ordinates.
double ordlamst(const arma::vec& lamstbar, const arma::mat& nu1, const arma::mat& d1,
                const arma::uvec& blocks, arma::rowvec& w);

// Sum over the blocks j of `blocks` of the log gamma prior densities of
// lamstbar_j (0 with no blocks).
double priorlamstsum(const arma::vec& lamstbar, const arma::vec& lamstnu0, const arma::vec& lamstd0,
                     const arma::uvec& blocks);

// The blocks whose lambda* the data move: all but those held by a prior so
// tight that its ordinate at lamstbar_j passes kv::cancelbound (lamstbar_j
// lies a million sd's and more from the mode, a spacing of doubles away) and
// whose every full conditional is that prior to the last bit. Such a block's
// prior and posterior ordinates are one and the same huge number, so it
// enters neither pdflamst nor priorlamst, whose other terms would be lost in
// its rounding.
arma::uvec movedblocks(const arma::vec& lamstbar, const lamchain& L);

// The tail of a run after its main sweeps: the posterior means of the kept
// beta and lambda draws, the ordinate pdflamst of lambda* at lamstbar and
// the rows O of per-sweep ordinate weights for the numerical standard error
// (rows x m; row 0 holds the lambda* weights, the sampler fills the others
// from its reduced runs).
struct runtail {
    arma::vec betabar, lambar, lamstbar;
    arma::uvec moved;  // the blocks of the lambda* ordinates (movedblocks)
    double pdflamst;
    arma::mat O;
};
runtail runtailstart(const arma::mat& betad, const lamchain& L, int rows);

// The result record that every additive run returns: the beta and lambda
// draws, lambar, the prior precision B0invbar at lambar, the prior pairs
// (nu0, d0) of the error variance (or squared scale, or cluster variances)
// and P's lambda* pairs, with the terms priorbeta (at betabar and lambar,
// from the blocks' factors: pdfblockprior), priorlamst and pdflamst and the
// numerical standard error of T.O. The sampler adds its
// own draws, its likelihood and ordinate terms and its logmarg.
vekreg runresult(const runtail& T, arma::mat betad, arma::mat lamd, arma::mat B0invbar,
                 const blockprior& P, double nu0, double d0);

// The variance tau2 nu / (nu - 2) of t errors with squared scale tau2, +Inf
// for nu <= 2 where it does not exist.
double tvariance(double tau2, double nu);

// A labelled scalar of the progress text: the label's line, then the value.
struct labelled {
    const char* label;
    double value;
};

// The lambda* and lambda lines of a progress block.
void printlamchain(const lamchain& L);
// The block after the main run: "POSTERIOR MEAN", the labelled means in
// before, lambda* and lambda, the labelled means in after, the stars.
void printposterior(std::initializer_list<labelled> before, const runtail& T,
                    std::initializer_list<labelled> after);
// The line that opens the ordinate runs.
void printordinates();
// The progress block of sweep t (0-based) of the reduced run named run
// ("reduced run", "first reduced run", ...) when t + 1 is a multiple of
// every: "this is g in " run with the 1-based count, the labelled values,
// the stars.
void printreduced(const char* run, int t, int every, std::initializer_list<labelled> items);

}  // namespace kv

// Pieces shared by the additive-model samplers: run checks, the chain of
// smoothing precisions, the scaled prior, the coefficient draw from
// cross-products, residuals, the smoothing-precision ordinate and prior, the
// common result members and the progress text.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Throws std::invalid_argument naming `who` unless n0 >= 0 and m >= 1.
void checksweeps(const char* who, int n0, int m);

// The smoothing precisions of a run: the current lambda (which scales the
// prior), the last lambda* with its posterior pairs (nu1, d1) from
// lamstgen_, and their kept draws, one column per kept sweep.
struct lamchain {
    arma::vec lambda, lamst, nu1, d1;
    arma::mat lamd, lamstd, nu1d, d1d;
};

// The prior pairs of lambda*; the chain of K blocks starts at
// lambda = lamstmean / c, with m zero columns of draws.
lamchain lamchainstart(const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& c,
                       int K, int m, arma::vec& lamstnu0, arma::vec& lamstd0);
// The same with the prior pair of the error variance (or squared scale).
lamchain chainpriors(double s2mean, double s2sd, const arma::vec& lamstmean,
                     const arma::vec& lamstsd, const arma::vec& c, int K, int m, double& nu0,
                     double& d0, arma::vec& lamstnu0, arma::vec& lamstd0);

// Draws lambda* of the blocks given beta (one gamma variate per block, block
// 0 first) and sets lambda = lambda* / c; sweep i >= 0 is stored in column i.
void lamchaindraw(const arma::vec& beta, const arma::field<arma::vec>& beta0f,
                  const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                  const arma::vec& lamstnu0, const arma::vec& lamstd0, const arma::vec& c, int i,
                  lamchain& L);

// The k x k prior precision P0 with block j scaled by lambda_j, and
// B0inv b0.
void scaledprior(const arma::mat& P0, const arma::vec& lambda, const arma::Col<int>& bsizes, int k,
                 const arma::vec& b0, arma::mat& B0inv, arma::vec& B0invb0);

// Coefficient draw from the normal full conditional given the cross-products
// Xy = X'y and XX = X'X: the same posterior as the draw from the data, drawn
// in the precision form b1 + solve(chol(B1inv), z). With flag 1, lnord is
// the log density of that conditional at betastar, else 0.
arma::vec betadrawcross(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord);

// W = [X, y] with row i multiplied by w(i) (W must be n x (k + 1)); XX and
// Xy receive the weighted cross-products, both from the one product W'W.
void weightedcross(const arma::mat& X, const arma::vec& y, const arma::vec& w, arma::mat& W,
                   arma::mat& XX, arma::vec& Xy);

// e = y - X beta, written into e without a temporary of n values.
template <class Y, class X>
void residual(const Y& y, const X& Xm, const arma::vec& beta, arma::vec& e) {
    e = y;
    e -= Xm * beta;
}

// Rao-Blackwellised log ordinate of lambda* at lamstbar: the log of the mean
// over sweeps of prod_j Gamma(lamstbar_j; nu1_ji / 2, rate d1_ji / 2), with
// nu1 and d1 holding one row per block and one column per sweep. w gets the
// scaled per-sweep ordinates.
double ordlamst(const arma::vec& lamstbar, const arma::mat& nu1, const arma::mat& d1,
                arma::rowvec& w);

// Sum over blocks of the log gamma prior densities of lamstbar_j (0 with no
// blocks).
double priorlamstsum(const arma::vec& lamstbar, const arma::vec& lamstnu0,
                     const arma::vec& lamstd0);

// The record with the members that every additive-model sampler returns:
// the beta and lambda draws, lambar, the prior precision B0invbar at lambar
// and the prior pairs of the error variance (or squared scale) and lambda*.
vekreg chainresult(arma::mat betad, arma::mat lamd, arma::vec lambar, arma::mat B0invbar,
                   double nu0, double d0, arma::vec lamstnu0, arma::vec lamstd0);

// One item of progress text on standard output, then a newline and a flush;
// a vector is written as a row in Armadillo's text form.
void printitem(const char* s);
void printitem(double x);
void printitem(const arma::vec& v);
// The line "this is g" followed by the 1-based sweep count g.
void printsweep(int g);

// The lambda* and lambda lines that close a progress block.
void printlamchain(const lamchain& L);

// The block after the main run: posterior means of the error variance (or
// squared scale, labelled s2label), lambda* and lambda.
void printposterior(const char* s2label, double s2bar, const arma::vec& lamstbar,
                    const arma::vec& lambar);

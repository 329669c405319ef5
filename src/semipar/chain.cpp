/*
 * Plain pieces that a block-structured Gibbs sampler calls in turn, with the chain's state passed
 * in and out by reference. lamchainstart sets the first lambda; a sweep then builds the scaled
 * prior precision from it, draws the coefficients from cross-products, and draws lambda again
 * given those coefficients. Because the prior precision is computed from lambda and not kept in
 * step with it, scaledprior has to be called again after lambda changes. After the sweeps,
 * ordlamst and priorlamstsum supply the lambda* terms of the log marginal likelihood, and
 * chainresult packs the draws.
 */
#include "semipar/chain.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "updates/updates.h"

void checksweeps(const char* who, int n0, int m) {
    if (n0 < 0 || m < 1)
        throw std::invalid_argument(std::string(who) +
                                    "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
}

lamchain chainpriors(double s2mean, double s2sd, const arma::vec& lamstmean,
                     const arma::vec& lamstsd, const arma::vec& c, int K, int m, double& nu0,
                     double& d0, arma::vec& lamstnu0, arma::vec& lamstd0) {
    // paramig_ returns d0 and writes nu0 through its last argument, so the two halves of the pair
    // come from one call.
    d0 = paramig_(s2mean, s2sd, nu0);
    return lamchainstart(lamstmean, lamstsd, c, K, m, lamstnu0, lamstd0);
}

lamchain lamchainstart(const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& c,
                       int K, int m, arma::vec& lamstnu0, arma::vec& lamstd0) {
    lamstd0 = paramgv_(lamstmean, lamstsd, lamstnu0);
    lamchain L;
    // Elementwise division, giving the first sweep a prior precision before lambda has been drawn.
    // lamst, nu1 and d1 stay empty until the first lamchaindraw.
    L.lambda = lamstmean / c;
    for (arma::mat* d : {&L.lamd, &L.lamstd, &L.nu1d, &L.d1d}) d->zeros(K, m);
    return L;
}

void lamchaindraw(const arma::vec& beta, const arma::field<arma::vec>& beta0f,
                  const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                  const arma::vec& lamstnu0, const arma::vec& lamstd0, const arma::vec& c, int i,
                  lamchain& L) {
    const arma::uword K = bsizes.n_elem;
    // zeros(K) also sizes the vectors, which are then passed to lamstgen_ to be filled. Clearing
    // lambda means its old value cannot enter the draw, which depends on beta and the prior pairs.
    L.nu1.zeros(K);
    L.d1.zeros(K);
    L.lambda.zeros(K);
    L.lamst = lamstgen_(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, static_cast<int>(K), c,
                        L.nu1, L.d1, L.lambda);
    // Burn-in sweeps carry a negative index: with n0 = 2 the sweeps run -2, -1, 0, and the first
    // two leave here. The current lambda has already been updated by then, so the chain still
    // moves.
    if (i < 0) return;
    L.lamd.col(i) = L.lambda;
    L.lamstd.col(i) = L.lamst;
    L.nu1d.col(i) = L.nu1;
    L.d1d.col(i) = L.d1;
}

void scaledprior(const arma::mat& P0, const arma::vec& lambda, const arma::Col<int>& bsizes, int k,
                 const arma::vec& b0, arma::mat& B0inv, arma::vec& B0invb0) {
    B0inv = makeB0inv_(P0, lambda, bsizes, k, static_cast<int>(bsizes.n_elem));
    B0invb0 = B0inv * b0;
}

arma::vec betadrawcross(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    arma::vec b1;
    arma::mat B1;
    // betaregupdate1_ fills the mean b1 and returns the precision B1inv; both the draw and the
    // density below work from that pair.
    const arma::mat B1inv = betaregupdate1_(Xy, n, XX, k, s2, B0invb0, B0inv, b1, B1);
    arma::vec draw = rndmvn1_(b1, B1inv);
    // The density is taken at betastar, not at the draw, so it is a posterior ordinate for this
    // sweep. With another flag betastar is not read and may be empty.
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
    return draw;
}

void weightedcross(const arma::mat& X, const arma::vec& y, const arma::vec& w, arma::mat& W,
                   arma::mat& XX, arma::vec& Xy) {
    const arma::uword k = X.n_cols;
    // Weights multiply rows of the data, so they enter the products squared: a row with x = 3, y =
    // 5 and w = 2 adds 4 * 9 = 36 to XX and 4 * 15 = 60 to Xy. Pass root precisions, not
    // precisions.
    for (arma::uword j = 0; j < k; ++j) W.col(j) = X.col(j) % w;
    W.col(k) = y % w;
    const arma::mat C = W.t() * W;  // one symmetric rank-n update
    // With k = 2, C is 3 x 3: XX is its upper left 2 x 2 block and Xy the first two rows of column
    // 2. Needs k >= 1, since k - 1 is unsigned.
    XX = C.submat(0, 0, k - 1, k - 1);
    Xy = C.submat(0, k, k - 1, k);
}

double ordlamst(const arma::vec& lamstbar, const arma::mat& nu1, const arma::mat& d1,
                arma::rowvec& w) {
    // Logs are added over blocks within a sweep before averaging over sweeps. Averaging block by
    // block and adding the results would give a different number, because the blocks' pairs in one
    // sweep come from the same beta.
    arma::rowvec acc(nu1.n_cols, arma::fill::zeros);
    for (arma::uword j = 0; j < lamstbar.n_elem; ++j)
        acc += pdfg1r_(lamstbar(j), nu1.row(j) / 2.0, d1.row(j) / 2.0);
    return pdfavg_(acc, w);
}

double priorlamstsum(const arma::vec& lamstbar, const arma::vec& lamstnu0,
                     const arma::vec& lamstd0) {
    double s = 0.0;
    // The pairs are stored doubled and halved on use, as in ordlamst: a pair (6, 4) means shape 3
    // and rate 2.
    for (arma::uword j = 0; j < lamstbar.n_elem; ++j)
        s += pdfg1_(lamstbar(j), 0.5 * lamstnu0(j), 0.5 * lamstd0(j));
    return s;
}

// The matrices and vectors are taken by value and moved into the record, so a caller that passes
// them with std::move pays for no copy but loses its own contents.
vekreg chainresult(arma::mat betad, arma::mat lamd, arma::vec lambar, arma::mat B0invbar,
                   double nu0, double d0, arma::vec lamstnu0, arma::vec lamstd0) {
    vekreg r;
    r.beta = std::move(betad);
    r.lam = std::move(lamd);
    r.lambar = std::move(lambar);
    r.B0invbar = std::move(B0invbar);
    r.nu0 = nu0;
    r.d0 = d0;
    r.lamstnu0 = std::move(lamstnu0);
    r.lamstd0 = std::move(lamstd0);
    return r;
}

void printitem(const char* s) { std::cout << s << std::endl; }
void printitem(double x) { std::cout << x << std::endl; }
void printitem(const arma::vec& v) { std::cout << v.t() << std::endl; }
void printsweep(int g) { printitem(("this is g" + std::to_string(g)).c_str()); }

void printlamchain(const lamchain& L) {
    printitem("this is lamst1");
    printitem(L.lamst);
    printitem("this is lam1");
    printitem(L.lambda);
    printitem("****************");
}

void printposterior(const char* s2label, double s2bar, const arma::vec& lamstbar,
                    const arma::vec& lambar) {
    printitem("POSTERIOR MEAN");
    printitem(s2label);
    printitem(s2bar);
    printitem("lambast");
    printitem(lamstbar);
    printitem("lambda");
    printitem(lambar);
    printitem("****************");
    printitem("starting marginal likelihood calculation by Tarv (1995)");
}

// The Dirichlet-process states of the samplers whose errors follow a
// Dirichlet-process mixture, with the steps that their main and reduced runs
// share: the Polya-urn pass, the cluster values, eta, alpha, and the data
// standardised by each observation's cluster, with its cross-products.
#pragma once

#include <RcppArmadillo.h>

#include "updates/crossdraws.h"

namespace kv {

// The prior pairs of a Dirichlet-process run: IG(nu0/2, d0/2) of the
// (cluster) variances and Gamma(a_alpha, rate b_alpha) of alpha, each from
// its mean and standard deviation.
struct dpprior {
    double nu0, d0, a_alpha, b_alpha;
};
dpprior dppriors(double s2mean, double s2sd, double alphamean, double alphasd);

// The bound on log p(y) of n observations under a location-and-scale
// mixture with cluster variances IG(nu0/2, d0/2): every predictive density
// of an observation is a mixture of t densities whose squared scales are at
// least d0 / (nu0 + n - 1), so no log marginal likelihood exceeds
// -(n/2) log(2 pi d0 / (nu0 + n - 1)), whatever the prior of the
// coefficients.
double dplogmargbound(const dpprior& D, int n);

// The joint log ordinate of (alpha, beta) from a reduced run's rows of alpha
// and beta log ordinates: pdfb, the log mean of exp(alpha + beta) (w gets
// its weights), with `prior` the alpha prior's log density at the same
// point. Where that passes kv::cancelbound (a concentration prior far
// tighter than the spacing of doubles at alphabar, whose prior and posterior
// ordinates there are huge and equal) the prior is taken out of each sweep's
// alpha ordinate before the beta ordinate is added, apart is set and rest
// holds pdfb - prior, which the sum would lose; the log marginal likelihood
// then uses rest in place of prior - pdfb.
struct alphabeta {
    double pdfb, rest;
    bool apart;
};
alphabeta alphabetaordinate(const arma::rowvec& ordalpha, const arma::rowvec& ordbeta, double prior,
                            arma::rowvec& w);

// The close of a progress block: "this is alpha", alpha, "this is number
// of clusters", the number, the stars.
void printclusters(double alpha, arma::uword clusters);

// The lines after the closing likelihood estimate: "done ", then
// "calculating marginal likelihood and various summaries ".
void printsummaries();

// Location-and-scale mixture: observation i has the cluster pair
// (mu_i, s2_i), base measure s2 ~ IG(nu0/2, d0/2), mu | s2 ~ N(0, kappa s2),
// alpha ~ Gamma(a_alpha, rate b_alpha). Starts from the pairs theta (n x 2)
// and alpha = 10; thetanew is overwritten in full by every step.
struct dpchain {
    const arma::vec& y;
    const arma::mat& B;
    double kappa, nu0, d0, a_alpha, b_alpha;
    double alpha;
    arma::vec xb;
    arma::mat theta, thetanew;
    arma::vec sizes, sd, w, Xy;
    arma::Col<int> labels;
    arma::mat clusters, W, XX;

    // The chain at beta (xb = B beta) with the base measure's kappa and the
    // prior pairs of D.
    dpchain(const arma::vec& y_, const arma::mat& B_, const arma::vec& beta, double kappa_,
            const dpprior& D, arma::mat theta_);

    // One step: cluster pass, cluster pairs, eta, alpha; then XX and Xy of
    // (y - mu) and B with row i scaled by 1 / sd_i. Flag 1 returns the log
    // ordinate of alpha's full conditional at alphastar, else 0.
    double step(int flag, double alphastar);
    // xb = B beta and theta = thetanew, for the next step.
    void advance(const arma::vec& beta);
};

// Scale mixture: e_i ~ N(0, tau2 / omega_i), base measure of the multipliers
// Gamma(nu/2, rate nu/2), alpha ~ Gamma(a, rate b); starts from omega = 1
// and alpha = 5. Its t step workspace holds the root weights sqrt(omega_i),
// the reweighted data and their cross-products; tau2 given beta is drawn
// from the reweighted data (drawtau2(beta, ...)).
struct scalechain : tmixture {
    const arma::vec& y;
    const arma::mat& X;
    double nu, a_alpha, b_alpha;
    double alpha;
    arma::vec xb, omega, v, counts;
    arma::Col<int> labels;
    arma::rowvec clusters;

    scalechain(const arma::vec& y_, const arma::mat& X_, const arma::vec& beta, double nu_,
               double a, double b);

    // One step at scale tau2: cluster pass, multipliers, eta, alpha; then XX
    // and Xy of y and X with row i scaled by sqrt(omega_i). Flag 1 returns
    // the log ordinate of alpha's full conditional at alphastar, else 0.
    double step(double tau2, int flag, double alphastar);
    // xb = X beta, for the next step.
    void advance(const arma::vec& beta);
};

}  // namespace kv

// The Gibbs run of the additive model with Student-t errors of fixed degrees
// of freedom nu, shared by the t samplers with an inverse-gamma prior on the
// squared scale tau2: the main run (weights, coefficients, tau2, smoothing
// precisions per sweep), the posterior means and the two reduced runs at
// lambar for the ordinates of tau2 (at tau2bar) and beta (at betabar).
#pragma once

#include <RcppArmadillo.h>

#include "semipar/additiverun.h"
#include "toolkit/vekreg.h"

namespace kv {

// What a sampler prints and which ordinates its standard error counts; the
// default is the full sampler's form, a caller clears what it leaves out.
struct tgibbsform {
    bool progress = true;   // the progress blocks and the posterior means
    bool ordinates = true;  // the line that opens the ordinate runs
    bool lamstnse = true;   // the lambda* ordinate in the standard error
};

// From the start (beta, tau2) under the block prior P and the tau2 prior
// IG(nu0/2, d0/2): returns beta, tau2, s2 (tau2 nu / (nu - 2), +Inf for
// nu <= 2), lam, lambar, B0invbar, nu0, d0, lamstnu0, lamstd0 and the terms
// loglik, priorbeta, priortau2, priorlamst, pdflamst, pdftau2, pdfb and nse;
// the sampler adds logmarg. tail receives the run's tail (the posterior
// means, lamstbar among them, and the blocks of the lambda* ordinates).
vekreg tgibbs(const arma::vec& y, const arma::mat& B, const blockprior& P, double nu0,
              double d0, double nu, int n0, int m, arma::vec beta, double tau2,
              const tgibbsform& form, runtail& tail);

}  // namespace kv

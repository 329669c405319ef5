// Sampler of the additive model y = B beta + e with Student-t errors of
// fixed degrees of freedom nu, written as a scale mixture of normals, whose
// log squared scale psi = log tau2 has a normal prior (matched by simulation
// to an inverse-gamma prior of tau2 with the given mean and standard
// deviation) and is drawn by an independence Metropolis-Hastings step with a
// t proposal tailored by Newton steps in every sweep; O-U smoothness prior
// scaled by lambda_j = lambda*_j / c_j. The log marginal likelihood uses the
// ordinates of lambda* (main run), psi (acceptance probabilities of two
// reduced runs at lambar) and beta (second reduced run), all at the one
// point psi* = psibar, tau2* = exp(psibar).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Arguments 6 to 8 are not read; nu > 0 (else std::invalid_argument). The
// s2 draws are tau2 nu / (nu - 2), +Inf for nu <= 2. Returns beta, tau2, s2,
// psi, lam, lambar, B0invbar, nu0, d0, lamstnu0, lamstd0 and the terms
// loglik, priorbeta, priorlamst, priorpsi, pdflamst, pdfpsi, pdfb, logmarg,
// nse.
vekreg tregnufixedlamkMH_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                          const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                          const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                          const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                          const arma::Col<int>& bsizes, double s2mean, double s2sd,
                          const arma::vec& lamstmean, const arma::vec& lamstsd,
                          const arma::vec& cvec, double nu, int n0, int m);

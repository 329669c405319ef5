// Gibbs sampler of the additive model y = B beta + e with Student-t errors
// of fixed degrees of freedom nu, written as a scale mixture of normals
// (observation i has variance tau2 / omega_i, omega_i ~ Gamma(nu/2, rate
// nu/2)); the prior is that of gaussregnclamk_ with tau2 in place of s2.
// The log marginal likelihood uses the ordinates of lambda* (main run), tau2
// (reduced run at lambar) and beta (reduced run at lambar, tau2bar).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Arguments 6 to 8 are not read; nu > 0 (else std::invalid_argument). The
// s2 draws are the error variance tau2 nu / (nu - 2), +Inf for nu <= 2
// where the variance does not exist. Returns beta, tau2, s2, lam, lambar,
// B0invbar, nu0, d0, lamstnu0, lamstd0 and the terms loglik, priorbeta,
// priortau2, priorlamst, pdfb, pdftau2, pdflamst, logmarg, nse (priors2 and
// pdfs2 stay unset).
vekreg tregnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                        const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                        const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m);

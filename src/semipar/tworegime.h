// Two-regime forms of the Gaussian and Student-t additive-model samplers:
// observations 0..tau-1 (regime 0) and tau..n-1 (regime 1) share the
// coefficients and the smoothing precisions but each has its own error
// variance (Gaussian) or squared t scale, under one common inverse-gamma
// prior. The chain starts from the one-regime joint draw on the whole
// sample, both variances at its s2 draw; a tau outside 1..n-1 then fails
// with "Col::rows(): indices out of bounds or incorrectly used". The
// variance ordinate is the joint one of the two regimes.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// The arguments of gaussregnclamk_ with tau after s2sd (6 to 8 not read).
// Returns beta, s2 (2 x m: s20, s21), lam, lambar, B0invbar, nu0, d0,
// lamstnu0, lamstd0 and the terms loglik, priorbeta, priors2, priorlamst,
// pdfb, pdfs2, pdflamst, logmarg, nse.
vekreg gaussregnclamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                        const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                        const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double s2mean, double s2sd, int tau,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, int n0, int m);

// The arguments of tregnufixedlamk_ with tau after tau2sd. Returns beta,
// tau2 (2 x m), s2 (2 x m, tau2 nu / (nu - 2), +Inf for nu <= 2), lam,
// lambar, B0invbar, nu0, d0, lamstnu0, lamstd0 and the terms loglik,
// priorbeta, priortau2, priorlamst, pdfb, pdftau2, pdflamst, logmarg, nse.
vekreg tregnufixedlamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                         const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                         const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                         const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                         const arma::Col<int>& bsizes, double tau2mean, double tau2sd, int tau,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m);

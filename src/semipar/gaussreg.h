// Gibbs sampler of the additive model y = B beta + e, e ~ N(0, s2 I), with
// an O-U smoothness prior on every block whose precision is scaled by
// lambda_j = lambda*_j / c_j, gamma priors on lambda* and an inverse-gamma
// prior on s2; ends with the log marginal likelihood by the posterior
// ordinates of lambda* (main run), s2 (reduced run at lambar) and beta
// (exact at s2bar, lambar), and its numerical standard error.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Arguments 6 to 8 (per-block precisions, covariance, per-block
// covariances) are not read. n0 burn-in and m kept sweeps. Returns beta
// (k x m), s2 (1 x m), lam (J x m), lambar, B0invbar, nu0, d0, lamstnu0,
// lamstd0 and the terms loglik, priorbeta, priors2, priorlamst, pdfb, pdfs2,
// pdflamst, logmarg, nse; nse = +Inf when logmarg lies above the largest
// likelihood of y on B (kv::regloglikmax), which no log p(y) exceeds.
vekreg gaussregnclamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                       const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                       const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                       const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                       const arma::Col<int>& bsizes, double s2mean, double s2sd,
                       const arma::vec& lamstmean, const arma::vec& lamstsd,
                       const arma::vec& cvec, int n0, int m);

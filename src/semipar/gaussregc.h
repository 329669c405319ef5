// Gibbs samplers of the Gaussian additive model under the conjugate prior
// beta | s2 ~ N(b0, s2 B0inv^-1), B0inv the unscaled prior precision with
// block j scaled by lambda_j = lambda*_j / c_j, s2 inverse gamma and gamma
// priors on lambda*. Every sweep draws (beta, s2) jointly and exactly, then
// lambda*; the log marginal likelihood needs the exact joint ordinate of
// (beta, s2) at lambar and the lambda* ordinate averaged over the main run,
// whose weights alone give the numerical standard error.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// The arguments of gaussregnclamk_ (6 to 8 not read). Returns beta (k x m),
// s2 (1 x m), lam (J x m), lambar, B0invbar, nu0, d0, lamstnu0, lamstd0
// and the terms loglik, priorbeta, priors2, priorlamst, pdfb, pdfs2,
// pdflamst, logmarg, nse; nse = +Inf when logmarg lies above the largest
// likelihood of y on B (kv::regloglikmax), which no log p(y) exceeds.
vekreg gaussregclamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                      const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                      const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                      const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                      const arma::Col<int>& bsizes, double s2mean, double s2sd,
                      const arma::vec& lamstmean, const arma::vec& lamstsd,
                      const arma::vec& cvec, int n0, int m);

// Exactly two smooth functions and no linear block: P(0) and P(1) are the
// unscaled precisions of the blocks of coefficients 0..size1-1 and
// size1..size1+size2-1 (sizes from their column counts), A0inv the whole
// unscaled precision, b0 the prior mean; argument 5 is not read. lamstmean,
// lamstsd and cvec hold two entries, block 1 first. Returns beta, s2, lam
// (2 x m), lambar1, lambar2, B0invbar, lamstnu0, lamstd0 and the terms
// loglik, priorbeta, priors2, priorlamst1, priorlamst2, pdfb, pdfs2,
// pdflamst, logmarg, nse (nu0, d0, lambar and priorlamst stay unset), nse
// flagged as gaussregclamk_'s.
vekreg gaussregclam2_(const arma::vec& y, const arma::mat& B, const arma::vec& b0,
                      const arma::mat& A0inv, const arma::field<arma::mat>& unused,
                      const arma::field<arma::mat>& P, double s2mean, double s2sd,
                      const arma::vec& lamstmean, const arma::vec& lamstsd,
                      const arma::vec& cvec, int n0, int m);

// Gibbs samplers of the additive model y = B beta + e with Student-t errors
// of fixed degrees of freedom nu, written as a scale mixture of normals, an
// inverse-gamma prior on the squared scale tau2 and the O-U smoothness prior
// scaled by lambda_j = lambda*_j / c_j. Both start from the least-squares
// fit (no random draw before the first sweep) and end with the log marginal
// likelihood by the ordinates of lambda* (main run), tau2 (reduced run at
// lambar) and beta (reduced run at lambar, tau2bar). Their numerical
// standard error counts the tau2 and beta ordinates only. Both need more
// observations than coefficients: the starting scale is e'e / (n - k)
// (std::invalid_argument).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Builds its own design and block prior with makebasisdatOU_(V0, W, nknots,
// knottype, pmean), any number of blocks, after the routines' checks of
// those data (kv::checkadditiveinput, pmean argument 6) and of the lambda*
// prior lengths (one per block, arguments 9 to 11). nu > 0 (else
// std::invalid_argument); the s2 draws are tau2 nu / (nu - 2), +Inf for
// nu <= 2. Prints progress every 15000 sweeps and the posterior means.
// Returns beta, tau2, s2, lam, lambar, B0invbar, nu0, d0, lamstnu0, lamstd0
// and the terms loglik, priorbeta, priortau2, priorlamst, pdflamst, pdftau2,
// pdfb, logmarg, nse.
vekreg tregnufixedlamk0_(const arma::vec& y, const arma::mat& V0, const arma::mat& W,
                         const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                         const arma::vec& pmean, double tau2mean, double tau2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m);

// A given design with two smoothed blocks: coefficients 0 .. k1 - 1 with the
// prior precision A0invf(0) (k1 x k1) and k1 .. k1 + k2 - 1 with A0invf(1),
// scaled by lambda_1 and lambda_2 (entries 0 and 1 of lamstmean, lamstsd,
// cvec); coefficients past k1 + k2 keep the precision of A0inv_. Argument 5
// is not read. Prints nothing. Returns beta, tau2, s2, lam (2 x m),
// B0invbar, lambar1, lambar2, lamstnu0, lamstd0 and the terms loglik,
// priorbeta, priortau2, priorlamst1, priorlamst2, pdftau2, pdfb, logmarg,
// nse.
vekreg tregnufixedlam2_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::mat& A0inv_, const arma::field<arma::mat>& A0f,
                        const arma::field<arma::mat>& A0invf, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m);

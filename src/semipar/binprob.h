// Additive models for a binary response through latent utilities: probit
// and t-link probit with fixed degrees of freedom, each with the log
// marginal likelihood by the posterior-ordinate method.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// y coded 0/1 (n), design B (n x k) in the blocks of bsizes (J blocks,
// linear block first); block j of beta is N(beta0f(j), (lambda_j P_j)^-1)
// with P_j the j-th diagonal block of A0inv_ = L0pf_(j)' L0pf_(j),
// lambda_j = lambda*_j / cvec(j) and lambda*_j ~ Gamma with mean
// lamstmean(j) and sd lamstsd(j). A0invf, A0_ and A0f are not read.
// n0 burn-in and m kept sweeps; a progress block every 500 sweeps.
// Returns beta (k x m), lam (J x m), lambar, B0invbar, lamstnu0, lamstd0,
// loglik, priorbeta, priorlamst, pdflamst, pdfb, logmarg and nse; nse =
// +Inf when logmarg lies above 0, which no log p(y) of a 0/1 response does.
vekreg binprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                           const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                           const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                           const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                           const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                           const arma::vec& lamstsd, const arma::vec& cvec, int n0, int m);
// The same with e_i ~ N(0, 1/omega_i), omega_i ~ Gamma(nu/2, rate nu/2), so
// that the link is the Student-t distribution function with nu > 0 degrees
// of freedom.
vekreg tbinprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                            const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                            const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                            const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                            const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                            const arma::vec& lamstsd, const arma::vec& cvec, double nu, int n0,
                            int m);

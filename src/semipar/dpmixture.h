// Additive model whose errors follow a Dirichlet-process mixture of normals
// with cluster-specific means and variances.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Gibbs sampler of y = B beta + e, e_i ~ N(mu_i, s2_i), the pairs
// (mu_i, s2_i) drawn from a Dirichlet process with concentration
// alpha ~ Gamma (mean alphamean, sd alphasd) and base measure
// s2 ~ IG (mean s2mean, sd s2sd), mu | s2 ~ N(0, kappa s2). Block j of the
// unscaled prior precision A0inv_ is scaled by lambda_j = lambda*_j / cvec_j,
// lambda*_j ~ Gamma (mean lamstmean_j, sd lamstsd_j). Runs n0 burn-in and m
// kept sweeps from one cluster and alpha = 10, then computes the log marginal
// likelihood at the posterior means of lambda*, alpha and beta: the lambda*
// ordinate from the main run, the joint (alpha, beta) ordinate from a reduced
// run at fixed prior precision, the likelihood from m random orderings.
// Progress goes to standard output. A0invf, A0_ and A0f are not read.
//
// Writes beta (k x m draws), s2 (a copy of beta: the model has no single
// error variance), lam (J x m), lambar, B0invbar (the prior precision at
// lambar), lamstnu0, lamstd0, loglik, priorbeta, pdfb (the joint ordinate),
// pdflamst, priorlamst, logmarg, nse, and 0 in priortau2, pdftau2, nu0, d0.
// logmarg also holds the log prior density of alpha, which is not stored.
// A logmarg above -(n/2) log(2 pi d0 / (nu0 + n - 1)), which no log marginal
// likelihood of the model exceeds (d0, nu0 the pair of the cluster
// variances' prior), comes with nse = +Inf: the estimate failed.
vekreg dpmmuis2ireglamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                         const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                         const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                         const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                         const arma::Col<int>& bsizes, double kappa, double s2mean, double s2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double alphamean, double alphasd, int n0, int m);

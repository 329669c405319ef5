// Pieces of the classed result list that both estimation drivers return.
#pragma once

#include <RcppArmadillo.h>
#include <string>
#include <vector>

#include "toolkit/vekreg.h"

namespace kv {

// "datls": y (the R object itself), V0, W and the basis members B, Bf, Kf
// and, with cholesky, L0pf_; fields become lists with a dim attribute.
Rcpp::List datlist(SEXP y, const arma::mat& V0, const arma::mat& W, const vekreg& S,
                  bool cholesky);
// "datintls": n, n0 and m as R integers.
Rcpp::List datintlist(int n, int n0, int m);
// "datgls": W and the pointwise posterior means and standard deviations of
// the smooth functions at the n observations, from the coefficient draws
// beta (kept draws x coefficients); prints " calculating function
// estimates..." first. Without smooth covariates (W with no columns) both
// are n x 0.
Rcpp::List datglist(const arma::mat& W, const vekreg& S, const arma::mat& beta, int n);

// Prior mean and standard deviation of each lambda_j = lambda*_j / c_j from
// the sampler's doubled gamma pairs (lamstnu0, lamstd0): J x 2.
arma::mat lamprior(const arma::vec& lamstnu0, const arma::vec& lamstd0, const arma::vec& cvec);
// Stacked prior means and prior standard deviations of the coefficients,
// sqrt(diag(A0f(j)) / lammean(j)) block by block: k x 2.
arma::mat betaprior(const vekreg& S, const arma::vec& lammean);

// Named list of numeric vectors of length 1.
Rcpp::List scalarlist(const std::vector<std::string>& names, const std::vector<double>& values);

// The result list of a fit from its "datls" and "logmargls", the basis S,
// the sampler's record R (lamstnu0, lamstd0) and the named draws (beta
// first), which it takes over: "thetasummaryls" and "thetamls", "datintls"
// (n, n0, m), "datgls" and "priormsdls": the coefficient table, s2table
// unless it is empty, the lambda table from the scales c, then beta0r_, A0_
// and A0inv_ of S.
Rcpp::List fitlist(const Rcpp::List& datls, const Rcpp::List& logmargls,
                  const std::vector<std::string>& names, arma::field<arma::mat> draws,
                  const arma::mat& W, const vekreg& S, const vekreg& R, const arma::vec& c,
                  const arma::mat& s2table, int n, int n0, int m);

// The eight-element list of class "kelvorantis", "estimationmethod" first.
Rcpp::List kelvorantislist(const Rcpp::List& datls, const Rcpp::List& datintls,
                          const Rcpp::List& datgls, const Rcpp::List& thetasummaryls,
                          const Rcpp::List& thetamls, const Rcpp::List& priormsdls,
                          const Rcpp::List& logmargls);

}  // namespace kv

// Posterior summary tables, one row per parameter: mean, standard deviation,
// median, 2.5 % and 97.5 % quantiles and inefficiency factor.
#pragma once

#include <RcppArmadillo.h>

// draws: parameters x draws. p x 6; sd with divisor G - 1, quantiles by R,
// inefficiency factors G / coda::effectiveSize.
arma::mat summary_(arma::mat draws);
// X: draws x parameters. 5 x p: rows mean, sd, median, 2.5 %, 97.5 %.
arma::mat summaryout_(arma::mat X);
// As summary_, missing draws removed, with 1 as inefficiency factor.
arma::mat summarywithoutineff_(arma::mat draws);
// Marginals of a multivariate t with location mu, scale matrix S, covariance
// V and nu degrees of freedom.
arma::mat summarymvt_(arma::vec mu, arma::mat S, arma::mat V, double nu);
// IG(nu/2, delta/2): exact mean and sd (NaN where they do not exist),
// quantiles of 20000 draws from R's generator.
arma::rowvec summaryig_(double nu, double delta);

namespace kv {

// summary_ of the draws in the rows of the R matrix X (draws x parameters),
// read in place.
arma::mat drawsummary(Rcpp::NumericMatrix X);

}  // namespace kv

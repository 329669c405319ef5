// Designs of additive models without a prior.
#pragma once

#include <RcppArmadillo.h>

// [X, G_1, ..., G_K]: column j of Z as it is when nknots(j) <= 4, otherwise
// the reduced spline basis on knots at sample quantiles (knottype(j) == 1)
// or on nknots(j) equally spaced knots from min to max.
arma::mat makebasisdatorig_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                            arma::Col<int> knottype);
// The same with the data-driven grid instead of equally spaced knots: the
// design of makebasisdatOU_.
arma::mat makebasisdat_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                        arma::Col<int> knottype);

// Autocorrelations of chains at lags 1 to L (entry l - 1 for lag l), from
// the pieces (x_l, ..., x_{n-1}) and (x_0, ..., x_{n-1-l}) of a series:
// autocor_ and gibbscor_ as their Pearson correlation, autocorr_ and
// autocorrm_ as the least-squares slope of the first piece on the second
// (with an intercept). L = 0 gives an empty result; L above n - 1 throws
// the out-of-range error of Col::rows().
#pragma once

#include <RcppArmadillo.h>

arma::vec autocor_(arma::vec x, int L);
// Column i: the correlations of row i of a parameters x draws matrix (L x P).
arma::mat gibbscor_(arma::mat X, int L);
arma::vec autocorr_(arma::vec x, int L);
// Column i: the slopes of column i, one series per column.
arma::mat autocorrm_(arma::mat X, int L);

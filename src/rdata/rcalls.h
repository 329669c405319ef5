// Statistics computed by R functions of the attached base, stats and coda
// packages, called through R's evaluator in the global environment.
#pragma once

#include <RcppArmadillo.h>

// mean(x, na.rm = TRUE) and sd(x, na.rm = TRUE).
double meancna_(arma::vec x);
double sdcna_(arma::vec x);
// The same, one entry per column of M.
arma::vec meanmatcna_(arma::mat M);
arma::vec sdmatcna_(arma::mat M);

// quantile(x, probs = p, na.rm = TRUE), one entry per probability.
arma::vec quantile_(arma::vec x, arma::vec p);
// quantile(x, probs = p): missing values are an R error.
double quantiles_(arma::vec x, double p);
// Row i holds the quantiles of column i of M.
arma::mat quantilem_(arma::mat M, arma::vec p);
// n x 2 table [q, quantiles] at q = (0, n - 2 points from 0.1 to 0.9, 1);
// n must be at least 3.
arma::mat quantile1_(const arma::vec& x, int n);
arma::mat quantile0_(arma::vec x, int n);

// Row i is mu(i) + s(i) * qt(p, nu); s holds scales, not variances.
arma::mat qtgv_(arma::vec mu, arma::vec s, double nu, arma::vec p);
arma::vec qtg_(double mu, double s, double nu, arma::vec p);

// Inefficiency factors nrow(M) / coda::effectiveSize(M), draws in rows; a
// column below coda's variance tolerance is handed to coda at unit sd.
arma::vec ineff_(arma::mat M);
// coda::mcmc(t(M), start = 1, end = ncol(M), thin = 1) of a parameters x
// draws matrix.
Rcpp::NumericMatrix mcmc_(arma::mat M);

namespace kv {

// The draws D (parameters x draws) as an R matrix, draws x parameters:
// t(D), written once.
Rcpp::NumericMatrix rowsinr(const arma::mat& D);
// An Armadillo matrix over the memory of X (no copy); X must outlive it.
arma::mat alias(Rcpp::NumericMatrix X);
// quantilem_ of an R matrix, handed to R as it is.
arma::mat quantilecolumns(Rcpp::NumericMatrix X, const arma::vec& p);
// ineff_ of M, draws in rows, handing coda one column at a time.
arma::vec ineffcolumns(const arma::mat& M);
// The bytes ineffcolumns holds at its peak for chains of G draws, the
// garbage of earlier chains collected: coda's effectiveSize fits a linear
// regression on the draw index and an autoregression, chosen by AIC up to
// floor(10 log10 G) lags, whose residuals come from a G x (order + 1)
// embedding of the chain; the order is the chain's, so the bound takes the
// largest.
double ineffmemory(double G);
// mcmc_ of the draws in the rows of the R matrix X: coda::mcmc(X, start = 1,
// end = nrow(X), thin = 1).
Rcpp::NumericMatrix mcmcofrows(Rcpp::NumericMatrix X);

}  // namespace kv

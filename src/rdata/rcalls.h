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

// Dirichlet-process mixture steps: Polya-urn cluster sweeps, cluster
// parameter draws and the concentration update.
//
// Two mixtures of the errors e = y - m with concentration alpha:
// - scale mixture: e_i ~ N(0, s2/lam_i), base measure lam ~ Gamma(nu/2,
//   rate nu/2); the clusters are the distinct values of lam;
// - location-and-scale mixture: e_i ~ N(mu_i, s2_i), base measure
//   s2 ~ IG(nu0/2, d0/2), mu | s2 ~ N(0, tau s2); theta holds the rows
//   (mu_i, s2_i) and the clusters are the distinct values of mu.
// A sweep then reads: cluster sweep, cluster parameters, eta, alpha. After a
// sweep, labels run 1..K with every label used and counts (doubles) sum to n.
#pragma once

#include <RcppArmadillo.h>

// One pass over the observations in order: each leaves its cluster and joins
// cluster k with weight counts_k N(y_i; m_i, s2/lam_k) or a new cluster with
// weight alpha t_nu(y_i; m_i, s2); a new cluster's value is drawn from
// Gamma((nu + 1)/2, rate (nu + e_i^2/s2)/2) and serves the rest of the pass
// only. Writes the counts and labels of the clusters still in use (in the
// order of the cluster list: starting values ascending, then new clusters in
// order of opening) and returns e = y - m. Per observation one uniform, plus
// one gamma variate when it opens a cluster.
arma::vec sregdpgen_(const arma::vec& y, const arma::vec& m, double s2, const arma::vec& lam,
                     double nu, double alpha, arma::vec& counts, arma::Col<int>& labels);
// The same pass for the location-and-scale mixture: existing cluster k has
// weight counts_k N(y_i; m_i + mu_k, s2_k), a new cluster alpha
// t_nu0(y_i; m_i, (1 + tau) d0/nu0); a new cluster draws s2 from
// IG((nu0 + 1)/2, (d0 + e_i^2/(1 + tau))/2), then mu from
// N(e_i tau/(1 + tau), tau s2/(1 + tau)). Rows of theta with equal mu start
// in one cluster, which takes the s2 of the last of them.
arma::vec sregdpmuis2igen_(const arma::vec& y, const arma::vec& m, const arma::mat& theta,
                           double tau, double nu0, double d0, double alpha, arma::vec& counts,
                           arma::Col<int>& labels);

// For k = 1..max(labels): lam_k ~ Gamma((n_k + nu)/2, rate (S_k + nu)/2),
// S_k the sum of e_i^2/s2 over the members (a label without members draws
// from the base measure). Returns the K values; writes each observation's
// value to lamobs, its square root to sqrtlam and the reciprocal of that to
// invsqrtlam. The fourth argument is not read.
arma::rowvec regdplamgen_(const arma::vec& e, double s2, const arma::Col<int>& labels,
                          const arma::vec& ignored, double nu, arma::vec& lamobs,
                          arma::vec& sqrtlam, arma::vec& invsqrtlam);
// For k = 1..max(labels), with the members' sums of e and e^2:
// s2_k ~ IG((nu0 + n_k)/2, (d0 + Q_k)/2), Q_k = sum e^2 - tau (sum e)^2 /
// (1 + tau n_k), then mu_k ~ N(sum e / (n_k + 1/tau), s2_k / (n_k + 1/tau)).
// Returns the 2 x K matrix of (mu_k, s2_k); overwrites both columns of the
// members' rows of theta (n rows, at least two columns) and writes
// sd = sqrt(theta column 1), invsd = 1/sd. The third argument is not read.
arma::mat regdpmuis2ilamgen_(const arma::vec& e, const arma::Col<int>& labels,
                             const arma::vec& ignored, double tau, double nu0, double d0,
                             arma::mat& theta, arma::vec& sd, arma::vec& invsd);

// The auxiliary eta ~ Beta(alpha + 1, n), n the rows of y; the second
// argument is not read.
double udpmgen_(const arma::vec& y, const arma::rowvec& ignored, double alpha);
double udpmgen_(const arma::mat& y, const arma::mat& ignored, double alpha);
// alpha given eta, k clusters (the columns of clusters) and n observations
// (the rows of y) under the prior Gamma(a0, rate b0): with r = b0 - log eta
// the mixture pi Gamma(a0 + k, r) + (1 - pi) Gamma(a0 + k - 1, r),
// pi/(1 - pi) = (a0 + k - 1)/(n r); one uniform picks the component, one
// gamma variate draws from it. flag 1 writes the log density of that mixture
// at alphastar to ord, any other flag writes 0.
double alphadpmgen_(const arma::vec& y, const arma::rowvec& clusters, double eta, double a0,
                    double b0, int flag, double alphastar, double& ord);
double alphadpmgen_(const arma::mat& y, const arma::mat& clusters, double eta, double a0, double b0,
                    int flag, double alphastar, double& ord);

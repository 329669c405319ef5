// Sequential estimates of the likelihood of a regression with
// Dirichlet-process mixture errors, the cluster parameters integrated out.
//
// For each of R random orderings of the pairs (y_i, m_i) the observations
// are taken one at a time: observation i (0-based) has the predictive
// density f_i = alpha/(i + alpha) g_0 + sum_k n_k/(i + alpha) g_k given the
// clusters of those before it, and then joins cluster k, or a new one
// (k = 0), with probability proportional to its term. Entry r is
// sum_i log f_i, an estimate whose exponential is unbiased for the
// likelihood; callers average the entries with pdfavg_. Per ordering the n
// uniforms of the ordering are drawn, then one uniform per observation after
// the first. R = 0 gives an empty row and draws nothing.
#pragma once

#include <RcppArmadillo.h>

// Scale mixture: e = y - m, e_i ~ N(0, s2/omega_i), base measure
// Gamma(nu/2, rate nu/2). g_0 = t_nu(m_i, s2); a cluster with n_k members
// and S_k = sum of e^2/s2 gives t_{nu + n_k}(m_i, s2 (nu + S_k)/(nu + n_k)).
arma::rowvec likdp3_(const arma::vec& y, const arma::vec& m, double s2, double alpha, double nu,
                     int R);
// Location-and-scale mixture: base measure s2 ~ IG(nu0/2, d0/2),
// mu | s2 ~ N(0, tau s2). A cluster with n_k members, T_k = sum e and
// Q_k = sum e^2 gives t_{nu0 + n_k}(m_i + v_k T_k, (1 + v_k) delta_k /
// (nu0 + n_k)), v_k = 1/(1/tau + n_k), delta_k = d0 + Q_k - tau T_k^2 /
// (tau n_k + 1); g_0 is that law at n_k = 0.
arma::rowvec likdp3muis2i_(const arma::vec& y, const arma::vec& m, double alpha, double tau,
                           double nu0, double d0, int R);

// Latent-data draws by the inverse-cdf method, one uniform per latent value.
//
// Where the selected interval of the cdf rounds to a point at 0 or 1 (the
// predictor lies far on the side opposite to the response), the quantile
// would be infinite, and for a response 1 the interval (F, 1) near 1 keeps
// few digits of its width long before: there (a response 0 with an infinite
// quantile, a response 1 with F above one half) the same uniform is mapped
// through the complementary tail on the log scale, which gives the draw of
// the same truncated distribution with its digits.
#pragma once

#include <RcppArmadillo.h>

// Utilities z_i ~ N(m_i, 1/w_i^2) truncated to z_i > 0 for y_i = 1 and to
// z_i < 0 for y_i = 0 (w holds reciprocal standard deviations): with u_i
// uniform and F_i = Phi(-m_i w_i), a_i = u_i F_i (1 - 2 y_i) + (F_i + u_i) y_i
// and z_i = Phi^-1(a_i) / w_i + m_i. n uniforms; m and w are checked against
// each other before the draw.
arma::vec zgenbinprobit_(const arma::vec& y, int n, const arma::vec& m, const arma::vec& w);
// The same for a Student-t link with nu degrees of freedom and unit scale:
// F_i = T_nu(-m_i), z_i = m_i + T_nu^-1(a_i). The uniforms come first.
arma::vec zgenbintprobit_(const arma::vec& y, int n, const arma::vec& m, double nu);

// Conditional mean and standard deviation of component j (1-based) of a
// normal vector with mean mu and precision P given the other components of
// x: sd = 1/sqrt(P_kk), mean = mu_k - sum_{l != k} P_lk (x_l - mu_l) / P_kk,
// k = j - 1, which is returned. S is not read.
int fcdn_(const arma::vec& x, const arma::vec& mu, const arma::mat& S, const arma::mat& P, int j,
          double& mean, double& sd);
// Redraws the censored components of z (1-based positions in cens, in list
// order) from their full conditionals truncated above at 0, each given the
// current values of the others, one uniform per component. With flag 1 adds
// to lnord the log density of each of those conditionals at zstar.
// Returns z as a d x 1 matrix.
arma::mat zigenmvtobit_(const arma::vec& z, const arma::vec& cens, const arma::vec& mu,
                        const arma::mat& S, const arma::mat& P, const arma::vec& zstar, int flag,
                        double& lnord);

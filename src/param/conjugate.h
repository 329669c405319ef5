// The Gaussian linear model y = X beta + e, e ~ N(0, s2 I), under the
// conjugate prior beta | s2 ~ N(b0, s2 V), s2 ~ IG(nu0/2, d0/2) with (nu0,
// d0) from the prior mean and standard deviation of s2: the posterior and
// the exact log marginal likelihood in closed form, and a simulation of the
// prior-predictive distribution of y.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// The pointwise prior-predictive mean of y and the band of two standard
// deviations around it.
struct vekysim {
    arma::vec ymean, ylower, yupper;
};

// A = V^-1 is the prior precision scale; the fourth argument is not read.
// Returns B1inv = A + X'X, B1 = B1inv^-1, b1 = B1 (X'y + A b0), the
// posterior pair (nu1, d1) of s2, its mean s2bar and standard deviation s2sd,
// B1cov = d1/(nu1 - 2) B1 (the marginal posterior covariance of beta),
// nu0, d0, and the terms loglik, priorbeta, priors2, pdfb, pdfs2 at (b1,
// s2bar) with logmarg, their exact sum. Draws nothing.
vekreg gaussregc_(const arma::vec& y, const arma::mat& X, const arma::vec& b0, const arma::mat&,
                  const arma::mat& A, double s2mean, double s2sd);

// R replicates of (s2, beta, y) from the prior with V the prior covariance
// scale; per replicate one gamma variate, k normals for beta, n for y. The
// standard deviation divides by R; a variance that rounds below zero is
// taken as 0. Throws std::invalid_argument unless R >= 1.
vekysim gaussregcpriorysim_(const arma::mat& X, const arma::vec& b0, const arma::mat& V,
                            double s2mean, double s2sd, int R);

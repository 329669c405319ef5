// The log squared scale psi = log tau2 of zero-location Student-t errors
// with nu degrees of freedom, updated by an independence Metropolis-Hastings
// step with a Student-t proposal, and what the posterior-ordinate estimate
// of the marginal likelihood needs of such a step.
//
// e holds the n residuals, independent t_nu(0, exp(psi)). The prior is
// psi ~ N(mu0, V0) (V0 a variance) and the proposal q is t_df(mhat, s2hat)
// (s2hat a squared scale). K(psi) = log N(psi; mu0, V0) + logliktpsi_(psi,
// e, nu) is the log posterior kernel, and alpha(a, b) = min(1, exp(K(b) -
// K(a) + log q(a) - log q(b))) the probability of accepting a move from a
// to b. The argument named `unused` is accepted and not read.
#pragma once

#include <RcppArmadillo.h>

// sum_i log t_nu(e_i; 0, exp(psi)) and its first and second derivatives in
// psi: with E = exp(psi) and s_i = e_i^2, the terms ((nu + 1)/2) s_i/(nu E +
// s_i) - 1/2 and -((nu + 1)/2) nu E s_i/(nu E + s_i)^2.
double logliktpsi_(double psi, const arma::vec& e, double nu);
double tgrad_(double psi, const arma::vec& e, double nu);
double thess_(double psi, const arma::vec& e, double nu);

// N >= 1 Newton steps psi <- psi - tgrad_/thess_ from psi0; returns the last
// iterate and sets v = -1/thess_ at the iterate before the last step (the
// squared scale of the proposal). thess_ is never positive; where it is 0
// (every residual 0, or none) the log-likelihood has no mode to step
// towards: the iteration stops there, returns that iterate unchanged and
// sets v = +infinity, the limit of -1/thess_.
double newtonraphsontpsi_(double psi0, const arma::vec& e, double nu, int N, double& v);

// One step from psi: the proposal psinew = mhat + sqrt(s2hat) z / sqrt(c/df)
// from z = rndn_() and c = rndc_(df), then one uniform U; accepts (acc = 1)
// when log U <= K(psinew) - K(psi) + log q(psi) - log q(psinew), equality
// included, and returns the new state x (psinew, or psi on rejection). With
// flag 1, ord = q(psistar) alpha(x, psistar), the numerator term of the
// ordinate estimate, else 0; it draws nothing, so the stream does not
// depend on flag.
double psigenmh_(const arma::vec& e, double psi, double nu, double mu0, double V0, double df,
                 double mhat, double s2hat, double unused, double psistar, int flag, int& acc,
                 double& ord);

// One denominator term alpha(psistar, psi') of the ordinate estimate, psi'
// drawn from q as in psigenmh_ (a normal, then a chi-square).
double rst_(const arma::vec& e, double nu, double mu0, double V0, double df, double mhat,
            double s2hat, double unused, double psistar);

// The normal prior of psi matching the inverse-gamma prior of tau2 with the
// given mean and standard deviation (shape a = mean^2/sd^2 + 2, scale
// (a - 1) mean): the mean of log tau2 over 10000 inverse-gamma draws,
// returned, and their sample variance (divisor 9999) in v.
double psiprior_(double mean, double sd, double& v);

// Generic Metropolis-Hastings accept/reject steps on log posterior values
// lp and log proposal densities lq of a proposed (new) and a current (old)
// value.
#pragma once

#include <RcppArmadillo.h>

// One uniform U; accepts when log U <= lpnew - lpold + lqold - lqnew
// (equality accepts, so a ratio of 1 or more always does). Returns xnew
// with lp = lpnew, lq = lqnew, acc = 1 on acceptance, else xold with
// lp = lpold, lq = lqold, acc = 0.
double mhstep_(double xnew, double xold, double lpnew, double lpold, double lqold, double lqnew,
               double& lp, double& lq, int& acc);
arma::vec mhstep_(const arma::vec& xnew, const arma::vec& xold, double lpnew, double lpold,
                  double lqold, double lqnew, double& lp, double& lq, int& acc);

// The log acceptance probability min(0, ((lpnew + lqold) - lpold) - lqnew);
// NaN stays NaN.
double alphaq_(double lpold, double lpnew, double lqold, double lqnew);

/*
 * Decides between a proposed and a current value on the log scale. Both mhstep_ overloads leave
 * the draw and the outputs to accept, then pick the matching value; alphaq_ gives the acceptance
 * probability without drawing.
 */
#include "updates/mhstep.h"

#include <cmath>

#include "distributions/distributions.h"

namespace {

// Draws the uniform and sets the outputs; true on acceptance.
bool accept(double lpnew, double lpold, double lqold, double lqnew, double& lp, double& lq,
            int& acc) {
    // A NaN ratio compares false and so rejects.
    const bool yes = std::log(rndu_()) <= lpnew - lpold + lqold - lqnew;
    lp = yes ? lpnew : lpold;
    lq = yes ? lqnew : lqold;
    acc = yes ? 1 : 0;
    return yes;
}

}  // namespace

double mhstep_(double xnew, double xold, double lpnew, double lpold, double lqold, double lqnew,
               double& lp, double& lq, int& acc) {
    return accept(lpnew, lpold, lqold, lqnew, lp, lq, acc) ? xnew : xold;
}

arma::vec mhstep_(const arma::vec& xnew, const arma::vec& xold, double lpnew, double lpold,
                  double lqold, double lqnew, double& lp, double& lq, int& acc) {
    return accept(lpnew, lpold, lqold, lqnew, lp, lq, acc) ? xnew : xold;
}

double alphaq_(double lpold, double lpnew, double lqold, double lqnew) {
    // With lpold = -10, lpnew = -11, lqold = -2 and lqnew = -1.5 this is -13 + 10 + 1.5 = -1.5.
    const double a = ((lpnew + lqold) - lpold) - lqnew;
    return a > 0.0 ? 0.0 : a;
}

// Backtracking line searches and the BHHH maximiser.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/derivatives.h"

namespace kv {
using lineobjective = double (*)(arma::vec x);
}  // namespace kv

// Backtracking search for a lower value of phi from x0 (f0 = phi(x0), g its
// gradient) along the descent direction p: p is first shortened in place to
// length maxstep, then the step factor starts at 1 and is cut by quadratic and
// cubic interpolation, to at least 0.1 and, after the first cut, at most 0.5
// times the previous factor, until phi(x) <= f0 + 1e-4 lambda g'p. x must
// hold at least as many entries as x0; on return f = phi(x) for the last point
// tried. When the factor falls below 2^-52 over the largest relative component
// of p, x is reset to x0 and stalled is true (f stays that of the rejected
// point). A non-finite phi counts as no decrease. An empty x0 or g'p >= 0
// throws the string "Roundoff problem in linesearch" (a const char*, not a
// standard exception).
void linesearch(const arma::vec& x0, double f0, const arma::vec& g, arma::vec& p, arma::vec& x,
                double& f, double maxstep, bool& stalled, kv::lineobjective phi);
// The same over the positions idx only: entries of x, p outside idx are never
// written, and phi sees the whole x. An empty idx throws as above.
void linesearchp(const arma::vec& x0, double f0, const arma::vec& g, arma::vec& p, arma::vec& x,
                 double& f, double maxstep, bool& stalled, kv::lineobjective phi,
                 const arma::Col<unsigned int>& idx);

// BHHH maximisation of the sum of fn's contributions from theta0: each
// iteration takes the Jacobian J at theta (jacobp_), the direction
// d = (J'J)^-1 s with s the column sums of J, and the best of the trial steps
// d, d/2, d/4, ..., halving while the sum improves. A non-finite sum ranks
// below every finite one: the search halves past such steps, and when none of
// d, d/2, ..., 2^-52 d has a finite sum theta stays, so that theta always
// moves to a point whose sum was evaluated. The loop stops once every |s| of
// the previous iteration is at most 1e-4 or after maxit iterations (none when
// maxit < 1). grad = -s of the last iteration (untouched when none ran);
// JJ = J'J and invJJ = inv(JJ) at thetahat. A singular J'J throws "inv(): matrix is singular".
void maximize_(kv::vectorobjective fn, arma::vec& y, arma::mat& X, const arma::vec& theta0,
               int maxit, arma::vec& grad, arma::vec& thetahat, arma::mat& invJJ, arma::mat& JJ);

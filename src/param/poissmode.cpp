/*
 * Finds a posterior mode by Newton steps, and gives the gradient and inverse negated Hessian of a
 * Poisson or logit log-likelihood at a supplied point. Each function builds its curvature from
 * weightedgram and differs in the weights it passes.
 */
#include "param/poissmode.h"

#include <stdexcept>

namespace {

// X' diag(w) X, without the n x n diagonal.
arma::mat weightedgram(const arma::mat& X, const arma::vec& w) {
    return X.t() * (X.each_col() % w);
}

constexpr int maxnewton = 200;

}  // namespace

vekreg betanewtpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                      const arma::vec& b0, const arma::mat& B0inv) {
    const arma::mat XX = X.t() * X;
    // Adding 0.5 keeps the logarithm finite for zero counts: y = 0 gives about -0.69.
    arma::vec beta = arma::inv(XX) * (X.t() * arma::log(y + 0.5));
    arma::vec g;
    arma::mat H;
    for (int it = 0;; ++it) {
        // Convergence on the last permitted step (it = 199) breaks out below before this test can
        // throw.
        if (it == maxnewton)
            throw std::runtime_error(
                "betanewtpoiss_(): no convergence in 200 Newton steps (sum |gradient| > 1e-4)");
        const arma::vec mu = arma::exp(X * beta + o);
        g = X.t() * (y - mu) - B0inv * (beta - b0);
        H = -weightedgram(X, mu) - B0inv;
        if (!g.is_finite() || !H.is_finite())
            throw std::runtime_error("betanewtpoiss_(): the gradient or the Hessian is not finite");
        beta = beta - arma::inv(H) * g;
        // g was computed before the step, so beta is already one step past the point that g and H
        // describe.
        if (arma::accu(arma::abs(g)) <= 1e-4) break;
    }
    vekreg r;
    r.betamode = std::move(beta);
    r.grad = std::move(g);
    r.B1 = -arma::inv(H);
    r.B1inv = -H;
    return r;
}

arma::vec likpoissgradhess_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                            const arma::vec& beta, arma::mat& V) {
    const arma::vec mu = arma::exp(X * beta + o);
    V = arma::inv_sympd(weightedgram(X, mu));
    return X.t() * (y - mu);
}

arma::vec likbinproblgradhess_(const arma::vec& y, const arma::mat& X, const arma::vec& beta,
                               arma::mat& V) {
    const arma::vec p = 1.0 / (1.0 + arma::exp(-(X * beta)));
    // The weight peaks at 0.25 for p = 0.5 and vanishes when p rounds to 0 or 1, which can leave
    // the matrix singular and make the inversion fail.
    V = arma::inv_sympd(weightedgram(X, p % (1.0 - p)));
    return X.t() * (y - p);
}

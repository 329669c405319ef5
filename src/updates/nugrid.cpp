/*
 * Draws nu from a discrete grid by normalising prior times likelihood. Both public functions pass
 * griddraw a callable that evaluates their model at one nu, and griddraw does the scaling, the
 * check and the draw.
 */
#include "updates/nugrid.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "distributions/distributions.h"
#include "updates/loglik.h"

namespace {

// The draw shared by both models; loglik(nu) is the log-likelihood at nu.
template <class LogLik>
double griddraw(const char* who, const arma::vec& grid, const arma::vec& prior, arma::vec& prob,
                LogLik loglik) {
    const arma::uword G = grid.n_elem;
    arma::vec l(G, arma::fill::zeros);
    for (arma::uword g = 0; g < G; ++g) l[g] = loglik(grid[g]);
    // max() passes over NaN and gives -infinity when nothing else is left
    const double c = arma::max(l);
    // Subtracting c keeps exp from underflowing: log-likelihoods -1000 and -1001 become weights 1
    // and 0.368, not two zeros. If c is -infinity, the differences are NaN and the check below
    // throws.
    prob = prior % arma::exp(l - c);
    const double S = arma::accu(prob);
    prob = prob / S;
    // The condition is negated as a whole so that a NaN sum, which fails every comparison, also
    // throws.
    if (!(S > 0.0 && std::isfinite(S)))
        throw std::runtime_error(std::string(who) +
                                 ": the posterior probabilities of the grid are not numbers or "
                                 "all zero");
    return discret1_(grid, prob, 1)(0);
}

}  // namespace

double nureggen_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double s2,
                 const arma::vec& grid, const arma::vec& prior, arma::vec& prob) {
    return griddraw("nureggen_()", grid, prior, prob,
                    [&](double nu) { return likregt_(y, X, beta, s2, nu); });
}

double nubinreggen_(const arma::vec& y, const arma::mat& X, const arma::vec& beta,
                    const arma::vec& grid, const arma::vec& prior, arma::vec& prob) {
    return griddraw("nubinreggen_()", grid, prior, prob,
                    [&](double nu) { return likbinregt_(y, X, beta, nu); });
}

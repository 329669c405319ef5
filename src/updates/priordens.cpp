/*
 * Adds up normal log densities block by block, rescaling each stored Cholesky factor by the square
 * root of its lambda.
 */
#include "updates/priordens.h"

#include <cmath>

#include "distributions/distributions.h"

namespace kv {

double pdfblockprior(const arma::vec& beta, const arma::vec& b0,
                     const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                     const arma::vec& lambda) {
    double s = 0.0;
    arma::uword r = 0;
    for (arma::uword j = 0; j < bsizes.n_elem; ++j) {
        const arma::uword kj = static_cast<arma::uword>(bsizes(j));
        // Sizes 3 and 2 give the ranges 0..2 and 3..4. Each size must be at least 1, as the end is
        // computed by subtracting 1.
        const arma::span b(r, r + kj - 1);
        s += pdfmvn1a_(beta(b), b0(b), std::sqrt(lambda(j)) * L0pf_(j));
        r += kj;
    }
    return s;
}

}  // namespace kv

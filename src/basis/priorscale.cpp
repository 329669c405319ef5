/*
 * Multiplies each block's design by its prior mean and throws at the first block whose fitted
 * values are too large, keeping a running position in pmean so that the message can name the
 * caller's own elements.
 */
#include "basis/priorscale.h"

#include <stdexcept>

#include "toolkit/argchecks.h"

namespace kv {

void checkpriormeans(const std::string& what, const arma::field<arma::mat>& Bf,
                     const arma::field<arma::vec>& beta0f) {
    arma::uword first = 0;
    for (arma::uword j = 0; j < Bf.n_elem && j < beta0f.n_elem; ++j) {
        const arma::mat& G = Bf(j);
        // Counts entries of pmean, not coefficients: a spline's longer beta0f comes from two. With
        // 3 columns in V0, then a linear column and a spline, the message would name elements 1 to
        // 3, 4, and 5 to 6.
        const arma::uword means = j == 0 ? G.n_cols : G.n_cols == 1 ? 1 : 2;
        const arma::vec f = G * beta0f(j);
        const double ms = G.n_rows ? arma::dot(f, f) / static_cast<double>(G.n_rows) : 0.0;
        // Negated so that a NaN mean square is refused too, as is one that overflowed to infinity.
        if (!(ms <= 1e150)) {
            const std::string block = j == 0 ? "the linear block (V0)"
                                    : "W column " + std::to_string(j) +
                                          (means == 1 ? " entering linearly" : "'s spline");
            const std::string elements =
                means == 1 ? "element " + std::to_string(first + 1)
                           : "elements " + std::to_string(first + 1) + " to " +
                                 std::to_string(first + means);
            throw std::invalid_argument(
                what + " " + elements + ", the prior means of " + block +
                ", put its fitted values at the prior mean at a mean square of " +
                showvalue(ms) + ", above 1e150: the coefficients' draws lie between the prior "
                "mean and the fit to the data, and the residuals, the variance's draws and their "
                "squares grow with them; rescale pmean");
        }
        first += means;
    }
}

}  // namespace kv

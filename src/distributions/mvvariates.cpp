/*
 * Turns standard normal, chi-square and gamma draws into multivariate normal, Student-t,
 * matrix-normal, Wishart and Dirichlet variates. Covariances are applied by multiplying with a
 * transposed Cholesky factor, precisions by solving against the factor. The order of the draws is
 * part of the behaviour: changing it changes the results obtained from a given generator state.
 */
#include "distributions/mvvariates.h"

#include <cmath>

#include "distributions/gammavariates.h"
#include "distributions/uniform.h"
#include "toolkit/linalg.h"

namespace {

// The upper Cholesky factor of (A + A')/2.
arma::mat sym_factor(const arma::mat& A) { return arma::chol((A + A.t()) / 2.0); }

// The divisor sqrt(w/nu) of a Student-t draw, w ~ chi-square(nu).
double t_divisor(double nu) { return std::sqrt(rndc_(nu) / nu); }

int len(const arma::vec& mu) { return static_cast<int>(mu.n_elem); }

// x with U x = z, U an upper Cholesky factor (solved without a condition
// estimate: the factorisation accepted it).
arma::vec upper_solve(const arma::mat& U, arma::vec z) {
    // The solution overwrites z, which is this function's own copy.
    kv::uppersolve(U, z);
    return z;
}

}  // namespace

arma::vec rndmvn_(const arma::vec& mu, const arma::mat& S) {
    const arma::mat U = sym_factor(S);
    // U'z has covariance U'U, the symmetrised S.
    return mu + U.t() * rndn_(len(mu));
}

arma::vec rndmvt_(double nu, const arma::vec& mu, const arma::mat& S) {
    return kv::rndmvtchol(nu, mu, sym_factor(S));
}

arma::vec kv::rndmvtchol(double nu, const arma::vec& mu, const arma::mat& U) {
    // The normals are drawn in a statement of their own, which fixes their place before the
    // chi-square; within one expression the order could vary.
    const arma::vec y = U.t() * rndn_(len(mu));
    // One divisor is shared by all coordinates, which is what makes the vector jointly Student-t.
    return mu + y / t_divisor(nu);
}

arma::vec rmvta(double nu, const arma::vec& mu, const arma::mat& S) { return rndmvt_(nu, mu, S); }

arma::vec rndmvn1_(const arma::vec& mu, const arma::mat& P) {
    const arma::mat U = sym_factor(P);
    return mu + upper_solve(U, rndn_(len(mu)));
}

arma::vec rndmvt1_(double nu, const arma::vec& mu, const arma::mat& P) {
    const arma::mat U = sym_factor(P);
    const arma::vec x = upper_solve(U, rndn_(len(mu)));
    return mu + x / t_divisor(nu);
}

arma::mat rmatn_(const arma::mat& M, const arma::mat& U, const arma::mat& V, int r, int c) {
    // r must match the order of U and c that of V for the product below to conform.
    const arma::mat Z = rndn_(r, c);
    const arma::mat A = arma::chol(U), B = arma::chol(V);
    return M + A.t() * Z * B;
}

arma::mat rndw_(double nu, const arma::mat& R) {
    const arma::mat Rs = (R + R.t()) / 2.0;
    const arma::uword n = Rs.n_rows;
    arma::mat T(n, n, arma::fill::zeros);
    for (arma::uword i = 0; i < n; ++i) {
        for (arma::uword j = 0; j < i; ++j) T(i, j) = rndn_();
        // The degrees of freedom fall by one per row: nu = 5 and n = 3 use 5, 4 and 3. Once nu - i
        // is negative rndc_ returns NaN, which spreads into the result.
        T(i, i) = std::sqrt(rndc_(nu - static_cast<double>(i)));
    }
    const arma::mat U = arma::chol(Rs);
    return U.t() * (T * T.t()) * U;
}

arma::mat rndiw_(double nu, const arma::mat& R) {
    // The Wishart draw needs the inverse of R as its scale because the draw itself is inverted
    // afterwards.
    const arma::mat Ri = arma::inv(R);
    return arma::inv(rndw_(nu, Ri));
}

arma::vec rndiric_(const arma::vec& a) {
    const arma::vec g = rndg_(a);
    // If every a_i is 0 the sum is 0 and the division gives NaN.
    return g / arma::accu(g);
}

arma::vec randiric_(const arma::vec& a) {
    arma::vec g(a.n_elem);
    // The zero test comes before the call, so such an element opens no scope either.
    for (arma::uword i = 0; i < a.n_elem; ++i) g(i) = a(i) == 0.0 ? 0.0 : rndg_(a(i));
    return g / arma::accu(g);
}

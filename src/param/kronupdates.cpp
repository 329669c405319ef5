/*
 * Each update adds a prior precision to the data precision, forms the matching right-hand side,
 * and passes both to kronsolve for the posterior mean. The variants differ mainly in how the prior
 * is supplied: as a full matrix, a scaled diagonal or a Kronecker product.
 */
#include "param/kronupdates.h"

#include <utility>

namespace {

// The record of B1inv and the solution of B1inv b1 = r.
vekupdate kronsolve(arma::mat B1inv, const arma::vec& r) {
    vekupdate out;
    // The solve has to come before the move, which gives up the contents of B1inv.
    out.b1 = arma::solve(B1inv, r);
    out.B1inv = std::move(B1inv);
    return out;
}

// kron(B, I_a) v.
arma::vec kronterm(const arma::vec& v, int a, const arma::mat& B) {
    const arma::uword ab = static_cast<arma::uword>(a);
    // With a = 2, B = diag(1, 3) and v = (1, 2, 3, 4) the result is (1, 2, 9, 12).
    return arma::kron(B, arma::eye(ab, ab)) * v;
}

}  // namespace

vekupdate Bregupdate_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                      const arma::vec& c, const arma::mat& P0) {
    arma::mat B1inv = arma::kron(B, A) + P0;
    return kronsolve(std::move(B1inv), kronterm(v, a, B) + c);
}

vekupdate Bregupdate1_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                       const arma::vec& m0, double s, const arma::vec& p) {
    const arma::vec sp = s * p;
    arma::mat B1inv = arma::kron(B, A);
    // A diagonal prior touches only the diagonal, so sp needs one element per coefficient.
    B1inv.diag() += sp;
    return kronsolve(std::move(B1inv), kronterm(v, a, B) + sp % m0);
}

vekupdate Bregupdate3_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                       const arma::vec& m0, const arma::mat& C, const arma::mat& D) {
    const arma::mat P = arma::kron(D, C);
    const arma::vec Pm0 = P * m0;
    arma::mat B1inv = arma::kron(B, A) + P;
    return kronsolve(std::move(B1inv), kronterm(v, a, B) + Pm0);
}

vekupdate Bregupdate2_(const arma::vec& u, double s, const arma::mat& A, const arma::vec& m0,
                       double lam, const arma::vec& p) {
    const arma::vec lp = lam * p;
    arma::mat B1inv = s * A;
    B1inv.diag() += lp;
    return kronsolve(std::move(B1inv), s * u + lp % m0);
}

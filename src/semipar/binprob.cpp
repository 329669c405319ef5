#include "semipar/binprob.h"

#include <cmath>
#include <stdexcept>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/chain.h"
#include "updates/updates.h"

namespace {

// The link of the latent errors: probit (root weights w = 1 throughout) or
// Student-t with nu degrees of freedom as a scale mixture whose root weights
// are drawn.
struct binlink {
    bool t;
    double nu;
};

// Workspace of the coefficient draw. The probit's design enters only through
// B'B, formed once; the t link reweights [B, z] in W each sweep.
struct bincross {
    arma::mat BtB, W, XX;
    arma::vec Xy;
};

// One latent-data step and coefficient draw from the state (beta, w): the
// utilities z around B beta with scale 1/w; for the t link the new root
// weights given z and beta; then beta from its normal full conditional
// with prior precision P (Pb0 = P b0) given w .* z and the row-weighted B.
// With flag 1 lnord is the log conditional density at point.
void latentbetadraw(const arma::vec& y, const arma::mat& B, const binlink& link,
                    const arma::mat& P, const arma::vec& Pb0, const arma::vec& point, int flag,
                    arma::vec& beta, arma::vec& w, bincross& C, double& lnord) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const arma::vec z = zgenbinprobit_(y, n, B * beta, w);
    if (link.t) {
        w = lamreggen_(z, n, B, beta, 1.0, link.nu);
        weightedcross(B, z, w, C.W, C.XX, C.Xy);
        beta = betadrawcross(C.Xy, n, C.XX, k, 1.0, Pb0, P, point, flag, lnord);
    } else {
        C.Xy = B.t() * z;
        beta = betadrawcross(C.Xy, n, C.BtB, k, 1.0, Pb0, P, point, flag, lnord);
    }
}

vekreg binprobsampler(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                      const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                      const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                      const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& cvec,
                      const binlink& link, int n0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const int K = static_cast<int>(bsizes.n_elem);

    arma::vec lamstnu0, lamstd0;
    lamchain L = lamchainstart(lamstmean, lamstsd, cvec, K, m, lamstnu0, lamstd0);
    arma::mat betad(k, m, arma::fill::zeros);

    bincross C;
    C.BtB = B.t() * B;
    if (link.t) C.W.set_size(n, k + 1);
    arma::mat P;
    arma::vec Pb0;
    scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, P, Pb0);
    arma::vec beta = arma::inv_sympd(C.BtB + P) * (B.t() * y);
    arma::vec w(n, arma::fill::ones);

    const arma::vec none;
    double lnord;
    for (int i = -n0; i < m; ++i) {
        scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, P, Pb0);
        latentbetadraw(y, B, link, P, Pb0, none, 0, beta, w, C, lnord);
        lamchaindraw(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, cvec, i, L);
        const int g = n0 + i + 1;
        if (g % 500 == 0) {
            printsweep(g);
            printitem("this is lam1");
            printitem(L.lambda);
            printitem("****************");
        }
        if (i >= 0) betad.col(i) = beta;
    }

    const arma::vec betabar = arma::mean(betad, 1), lambar = arma::mean(L.lamd, 1),
                    lamstbar = arma::mean(L.lamstd, 1);
    printitem("POSTERIOR MEAN");
    printitem("lambast");
    printitem(lamstbar);
    printitem("lambda");
    printitem(lambar);
    printitem("****************");

    arma::mat O(2, m);
    arma::rowvec ow, ord(m);
    const double pdflamst = ordlamst(lamstbar, L.nu1d, L.d1d, ow);
    O.row(0) = ow;

    // reduced run: lambda at lambar, the chain (beta, w) continued
    scaledprior(A0inv_, lambar, bsizes, k, beta0r_, P, Pb0);
    for (int t = 0; t < m; ++t) {
        latentbetadraw(y, B, link, P, Pb0, betabar, 1, beta, w, C, lnord);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    O.row(1) = ow;

    vekreg r = chainresult(std::move(betad), std::move(L.lamd), lambar, std::move(P),
                           vekreg::unset, vekreg::unset, std::move(lamstnu0), std::move(lamstd0));
    r.loglik = link.t ? likbinregt_(y, B, betabar, link.nu) : likbinprob_(y, B, betabar);
    r.priorbeta = pdfblockprior(betabar, beta0r_, L0pf_, bsizes, r.lambar);
    r.priorlamst = priorlamstsum(lamstbar, r.lamstnu0, r.lamstd0);
    r.pdflamst = pdflamst;
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst - (r.pdflamst + r.pdfb);
    r.nse = margnse_(O, 20);
    return r;
}

}  // namespace

vekreg binprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                           const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                           const arma::field<arma::mat>&, const arma::mat&,
                           const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                           const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                           const arma::vec& lamstsd, const arma::vec& cvec, int n0, int m) {
    checksweeps("binprobnufixedlamk_", n0, m);
    return binprobsampler(y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec,
                          binlink{false, 0.0}, n0, m);
}

vekreg tbinprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                            const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                            const arma::field<arma::mat>&, const arma::mat&,
                            const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                            const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                            const arma::vec& lamstsd, const arma::vec& cvec, double nu, int n0,
                            int m) {
    checksweeps("tbinprobnufixedlamk_", n0, m);
    // the weights' chi-square(nu + 1) and the link's T_nu need a finite nu > 0
    if (!(nu > 0.0) || !std::isfinite(nu))
        throw std::invalid_argument(
            "tbinprobnufixedlamk_(): the degrees of freedom must be > 0 and finite");
    return binprobsampler(y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec,
                          binlink{true, nu}, n0, m);
}

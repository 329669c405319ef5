#include "semipar/binprob.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace {

// The link of the latent errors: probit (root weights w = 1 throughout) or
// Student-t with nu degrees of freedom as a scale mixture whose root weights
// are drawn.
struct binlink {
    bool t;
    double nu;
};

// Workspace of the coefficient draw and the root weights w (in M.w). The
// probit's design enters only through B'B, formed once, and its weights stay
// 1; the t link's step redraws them and reweights [B, z] in M each sweep.
struct bincross {
    arma::mat BtB;
    kv::tmixture M;
    arma::vec Xy;
};

// One latent-data step and coefficient draw from the state (beta, C.M.w): the
// utilities z around B beta with scale 1/w; for the t link the new root
// weights given z and beta; then beta from its normal full conditional
// with prior precision B0inv (B0invb0 = B0inv beta0r_) given w .* z and the
// row-weighted B. With flag 1 lnord is the log conditional density at point.
void latentbetadraw(const arma::vec& y, const arma::mat& B, const binlink& link,
                    const arma::mat& B0inv, const arma::vec& B0invb0, const arma::vec& point,
                    int flag, arma::vec& beta, bincross& C, double& lnord) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const arma::vec mean = B * beta;  // the sweep's one product with the design
    const arma::vec z = zgenbinprobit_(y, n, mean, C.M.w);
    if (link.t) {
        C.M.e = z - mean;
        C.M.reweight(B, z, 1.0, link.nu);
        beta = C.M.betadraw(1.0, B0invb0, B0inv, point, flag, lnord);
    } else {
        C.Xy = B.t() * z;
        beta = kv::betadrawcross(C.Xy, n, C.BtB, k, 1.0, B0invb0, B0inv, point, flag, lnord);
    }
}

vekreg binprobsampler(const arma::vec& y, const arma::mat& B, const kv::blockprior& P,
                      const binlink& link, int n0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros);

    bincross C{B.t() * B, kv::tmixture(link.t ? y.n_elem : 0, B.n_cols), {}};
    C.M.w.ones(n);
    arma::mat B0inv;
    arma::vec B0invb0;
    kv::scaledprior(P, L.lambda, B0inv, B0invb0);
    arma::vec beta = arma::inv_sympd(C.BtB + B0inv) * (B.t() * y);

    const arma::vec none;
    double lnord;
    for (int i = -n0; i < m; ++i) {
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        latentbetadraw(y, B, link, B0inv, B0invb0, none, 0, beta, C, lnord);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 500)) {
            kv::printitem("this is lam1");
            kv::printitem(L.lambda);
            kv::printstars();
        }
        if (i >= 0) betad.col(i) = beta;
    }

    kv::runtail T = kv::runtailstart(betad, L, 2);
    kv::printposterior({}, T, {});

    // reduced run: lambda at lambar, the chain (beta, w) continued
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ow, ord(m);
    for (int t = 0; t < m; ++t) {
        latentbetadraw(y, B, link, B0inv, B0invb0, T.betabar, 1, beta, C, lnord);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(1) = ow;

    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P,
                             vekreg::unset, vekreg::unset);
    r.loglik = link.t ? likbinregt_(y, B, T.betabar, link.nu) : likbinprob_(y, B, T.betabar);
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst - (r.pdflamst + r.pdfb);
    r.logmarg =
        kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, -r.pdflamst, -r.pdfb});
    // every likelihood of a 0/1 response is at most 1: above log p(y) = 0 the
    // reduced run's average missed betabar and the estimate cannot be right
    r.nse = kv::boundednse(r.logmarg, 0.0, r.nse);
    return r;
}

}  // namespace

vekreg binprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                           const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                           const arma::field<arma::mat>&, const arma::mat&,
                           const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                           const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                           const arma::vec& lamstsd, const arma::vec& cvec, int n0, int m) {
    kv::checknsesweeps("binprobnufixedlamk_", n0, m);
    kv::checkbinary(kv::argname("binprobnufixedlamk_", "y", 1), y);
    kv::checkadditive("binprobnufixedlamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 11);
    const kv::blockprior P(static_cast<int>(B.n_cols), beta0r_, beta0f, A0inv_, L0pf_, bsizes,
                           lamstmean, lamstsd, cvec);
    return binprobsampler(y, B, P, binlink{false, 0.0}, n0, m);
}

vekreg tbinprobnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                            const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                            const arma::field<arma::mat>&, const arma::mat&,
                            const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                            const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                            const arma::vec& lamstsd, const arma::vec& cvec, double nu, int n0,
                            int m) {
    kv::checknsesweeps("tbinprobnufixedlamk_", n0, m);
    kv::checkdfpositive("tbinprobnufixedlamk_", nu);
    kv::checkbinary(kv::argname("tbinprobnufixedlamk_", "y", 1), y);
    kv::checkadditive("tbinprobnufixedlamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 11);
    const kv::blockprior P(static_cast<int>(B.n_cols), beta0r_, beta0f, A0inv_, L0pf_, bsizes,
                           lamstmean, lamstsd, cvec);
    return binprobsampler(y, B, P, binlink{true, nu}, n0, m);
}

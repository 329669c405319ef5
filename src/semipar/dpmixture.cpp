#include "semipar/dpmixture.h"

#include <cmath>
#include <string>
#include <utility>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/chain.h"
#include "updates/updates.h"

namespace {

// The chain's cluster state and the steps that the main and the reduced run
// share: the cluster pass, the cluster parameters, eta and alpha, and the
// data standardised by each observation's cluster.
struct dpchain {
    const arma::vec& y;
    const arma::mat& B;
    double kappa, nu0, d0, a_alpha, b_alpha;
    double alpha;
    arma::vec xb;
    arma::mat theta, thetanew;  // (mu_i, s2_i); thetanew is overwritten in full
    arma::vec sizes, sd, w, ystar;
    arma::Col<int> labels;
    arma::mat clusters, Bstar;

    // flag 1 returns the log ordinate of alpha's full conditional at alphastar.
    double step(int flag, double alphastar) {
        const arma::vec e = sregdpmuis2igen_(y, xb, theta, kappa, nu0, d0, alpha, sizes, labels);
        clusters = regdpmuis2ilamgen_(e, labels, sizes, kappa, nu0, d0, thetanew, sd, w);
        const double eta = rndb_(alpha + 1.0, static_cast<int>(y.n_elem));
        double ord = 0.0;
        alpha = alphadpmgen_(thetanew, clusters, eta, a_alpha, b_alpha, flag, alphastar, ord);
        ystar = (y - thetanew.col(0)) % w;
        Bstar = B;
        Bstar.each_col() %= w;
        return ord;
    }
    void advance(const arma::vec& beta) {
        xb = B * beta;
        theta.swap(thetanew);
    }
};

}  // namespace

vekreg dpmmuis2ireglamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                         const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                         const arma::field<arma::mat>&, const arma::mat&,
                         const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                         const arma::Col<int>& bsizes, double kappa, double s2mean, double s2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double alphamean, double alphasd, int n0, int m) {
    checksweeps("dpmmuis2ireglamk_", n0, m);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const int J = static_cast<int>(bsizes.n_elem);

    // priors: IG(nu0/2, d0/2) of the cluster variances, Gamma(a_alpha, rate
    // b_alpha) of alpha, each with the given mean and sd
    double nu0, d0;
    arma::vec lamstnu0, lamstd0;
    lamchain L =
        chainpriors(s2mean, s2sd, lamstmean, lamstsd, cvec, J, m, nu0, d0, lamstnu0, lamstd0);
    const double a_alpha = alphamean * alphamean / (alphasd * alphasd);
    const double b_alpha = alphamean / (alphasd * alphasd);

    arma::mat B0inv;
    arma::vec B0invb0;
    scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, B0inv, B0invb0);
    // the posterior mode at unit error variance, by a solve
    arma::vec beta = arma::inv(B.t() * B + B0inv) * (B.t() * y + B0invb0);

    dpchain chain{y, B, kappa, nu0, d0, a_alpha, b_alpha, 10.0, B * beta};
    const double s20 = rndig_(nu0 / 2.0, d0 / 2.0);
    const double mu0 = std::sqrt(kappa * s20) * rndn_();
    chain.theta = arma::repmat(arma::rowvec{mu0, s20}, n, 1);
    chain.thetanew = chain.theta;

    arma::mat betad(k, m, arma::fill::zeros);
    arma::rowvec alphad(m, arma::fill::zeros);
    arma::vec b1;
    arma::mat B1, B1inv;
    double lnord;
    for (int i = -n0; i < m; ++i) {
        chain.step(0, 0.0);
        scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, B0inv, B0invb0);
        beta = betareggen_(chain.ystar, n, chain.Bstar, k, 1.0, B0invb0, B0inv, arma::vec(), 0, b1,
                           B1, B1inv, lnord);
        lamchaindraw(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, cvec, i, L);
        const int g = n0 + i + 1;
        if (g % 500 == 0) {
            printsweep(g);
            printitem("this is lamst1");
            printitem(L.lamst);
            printitem("this is lam1");
            printitem(L.lambda);
            printitem("this is alpha");
            printitem(chain.alpha);
            printitem("this is number of clusters");
            printitem(chain.sizes.n_elem);
            printitem("****************");
        }
        if (i >= 0) {
            betad.col(i) = beta;
            alphad(i) = chain.alpha;
        }
        chain.advance(beta);
    }

    const arma::vec betabar = arma::mean(betad, 1), lambar = arma::mean(L.lamd, 1),
                    lamstbar = arma::mean(L.lamstd, 1);
    const double alphabar = arma::mean(alphad);
    printitem("POSTERIOR MEAN");
    printitem("lambast");
    printitem(lamstbar);
    printitem("lambda");
    printitem(lambar);
    printitem("alpha");
    printitem(alphabar);
    printitem("****************");
    printitem("starting marginal likelihood calculation by Tarv (1995)");

    arma::mat O(2, m);
    arma::rowvec w;
    const double pdflamst = ordlamst(lamstbar, L.nu1d, L.d1d, w);
    O.row(0) = w;

    // joint ordinate of (alpha, beta): a reduced run at the prior precision
    // of lambar, continuing the main run's chain
    scaledprior(A0inv_, lambar, bsizes, k, beta0r_, B0inv, B0invb0);
    arma::rowvec ordalpha(m), ordbeta(m);
    for (int j = 0; j < m; ++j) {
        ordalpha(j) = chain.step(1, alphabar);
        beta = betareggen_(chain.ystar, n, chain.Bstar, k, 1.0, B0invb0, B0inv, betabar, 1, b1, B1,
                           B1inv, ordbeta(j));
        if ((j + 1) % 1000 == 0) {
            printitem(("this is g in second reduced run" + std::to_string(j + 1)).c_str());
            printitem("this is pdfalph");
            printitem(ordalpha(j));
            printitem("this is pdfb");
            printitem(ordbeta(j));
            printitem("****************");
        }
        chain.advance(beta);
    }
    const double pdfb = pdfavg_(ordalpha + ordbeta, w);
    O.row(1) = w;

    printitem("calculating log-likelihood by Hyke and Tarv (2003)...");
    const arma::rowvec lik = likdp3muis2i_(y, B * betabar, alphabar, kappa, nu0, d0, m);
    printitem("done ");
    printitem("calculating marginal likelihood and various summaries ");

    vekreg r = chainresult(betad, std::move(L.lamd), lambar, std::move(B0inv), 0.0, 0.0,
                           std::move(lamstnu0), std::move(lamstd0));
    r.s2 = std::move(betad);
    r.loglik = pdfavg_(lik, w);
    r.priorbeta = pdfblockprior(betabar, beta0r_, L0pf_, bsizes, r.lambar);
    r.priorlamst = priorlamstsum(lamstbar, r.lamstnu0, r.lamstd0);
    r.pdflamst = pdflamst;
    r.pdfb = pdfb;
    r.logmarg = pdfg1_(alphabar, a_alpha, b_alpha) + r.loglik + r.priorbeta + r.priorlamst -
                (pdflamst + pdfb);
    r.nse = margnse_(O, 20);
    r.priortau2 = r.pdftau2 = 0.0;
    return r;
}

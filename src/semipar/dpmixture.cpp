#include "semipar/dpmixture.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "updates/updates.h"

namespace {

// Writes each item followed by an end of line and a flush.
void say() {}
template <class T, class... Rest>
void say(const T& item, const Rest&... rest) {
    std::cout << item << std::endl;
    say(rest...);
}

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
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const int J = static_cast<int>(bsizes.n_elem);
    const arma::uword M = static_cast<arma::uword>(std::max(m, 0));

    // priors: IG(nu0/2, d0/2) of the cluster variances with mean s2mean and
    // sd s2sd, Gamma(a_alpha, rate b_alpha) of alpha, Gamma(lamstnu0/2, rate
    // lamstd0/2) of each lambda*_j
    const double a = s2mean * s2mean / (s2sd * s2sd) + 2.0;
    const double nu0 = 2.0 * a, d0 = 2.0 * (a - 1.0) * s2mean;
    const double a_alpha = alphamean * alphamean / (alphasd * alphasd);
    const double b_alpha = alphamean / (alphasd * alphasd);
    arma::vec lamstnu0;
    const arma::vec lamstd0 = paramgv_(lamstmean, lamstsd, lamstnu0);

    arma::vec lambda = lamstmean / cvec;
    arma::mat B0inv = makeB0inv_(A0inv_, lambda, bsizes, k, J);
    arma::vec B0invb0 = B0inv * beta0r_;
    // the posterior mode at unit error variance, by a solve
    arma::vec beta = arma::inv(B.t() * B + B0inv) * (B.t() * y + B0invb0);

    dpchain chain{y, B, kappa, nu0, d0, a_alpha, b_alpha, 10.0, B * beta};
    const double s20 = rndig_(nu0 / 2.0, d0 / 2.0);
    const double mu0 = std::sqrt(kappa * s20) * rndn_();
    chain.theta = arma::repmat(arma::rowvec{mu0, s20}, n, 1);
    chain.thetanew = chain.theta;

    arma::mat betas(k, M, arma::fill::zeros), shapes(J, M, arma::fill::zeros),
        rates(J, M, arma::fill::zeros), lams(J, M, arma::fill::zeros),
        lamsts(J, M, arma::fill::zeros);
    arma::rowvec alphas(M, arma::fill::zeros);
    arma::vec shape2, rate2, lamnew, b1;
    arma::mat B1, B1inv;
    double ord = 0.0;
    for (int g = 0; g < n0 + m; ++g) {
        chain.step(0, 0.0);
        B0inv = makeB0inv_(A0inv_, lambda, bsizes, k, J);
        B0invb0 = B0inv * beta0r_;
        beta = betareggen_(chain.ystar, n, chain.Bstar, k, 1.0, B0invb0, B0inv, arma::vec(), 0, b1,
                           B1, B1inv, ord);
        shape2.zeros(J);
        rate2.zeros(J);
        lamnew.zeros(J);
        const arma::vec lamst = lamstgen_(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, J, cvec,
                                          shape2, rate2, lamnew);
        if ((g + 1) % 500 == 0) {
            std::cout << "this is g" << g + 1 << std::endl;
            say("this is lamst1", lamst.t(), "this is lam1", lamnew.t(), "this is alpha",
                chain.alpha, "this is number of clusters", chain.sizes.n_elem, "****************");
        }
        if (g >= n0) {
            const arma::uword c = g - n0;
            betas.col(c) = beta;
            shapes.col(c) = shape2;
            rates.col(c) = rate2;
            lams.col(c) = lamnew;
            lamsts.col(c) = lamst;
            alphas(c) = chain.alpha;
        }
        lambda = lamnew;
        chain.advance(beta);
    }

    const arma::vec betabar = arma::mean(betas, 1), lambar = arma::mean(lams, 1),
                    lamstbar = arma::mean(lamsts, 1);
    const double alphabar = arma::mean(alphas);
    say("POSTERIOR MEAN", "lambast", lamstbar.t(), "lambda", lambar.t(), "alpha", alphabar,
        "****************", "starting marginal likelihood calculation by Tarv (1995)");

    // ordinate of lambda*: its full conditional of each kept sweep at lamstbar
    arma::mat O(2, M);
    arma::rowvec lordlamst(M, arma::fill::zeros), weights;
    for (int j = 0; j < J; ++j)
        lordlamst += pdfg1r_(lamstbar(j), shapes.row(j) / 2.0, rates.row(j) / 2.0);
    const double pdflamst = pdfavg_(lordlamst, weights);
    O.row(0) = weights;

    // joint ordinate of (alpha, beta) from a reduced run at the prior
    // precision of lambar, continuing the main run's chain
    const arma::mat B0invstar = makeB0inv_(A0inv_, lambar, bsizes, k, J);
    const arma::vec B0invb0star = B0invstar * beta0r_;
    arma::rowvec lordalpha(M), lordbeta(M);
    for (arma::uword j = 0; j < M; ++j) {
        lordalpha(j) = chain.step(1, alphabar);
        beta = betareggen_(chain.ystar, n, chain.Bstar, k, 1.0, B0invb0star, B0invstar, betabar,
                           1, b1, B1, B1inv, lordbeta(j));
        if ((j + 1) % 1000 == 0) {
            std::cout << "this is g in second reduced run" << j + 1 << std::endl;
            say("this is pdfalph", lordalpha(j), "this is pdfb", lordbeta(j), "****************");
        }
        chain.advance(beta);
    }
    const double pdfb = pdfavg_(lordalpha + lordbeta, weights);
    O.row(1) = weights;

    say("calculating log-likelihood by Hyke and Tarv (2003)...");
    const arma::rowvec L = likdp3muis2i_(y, B * betabar, alphabar, kappa, nu0, d0, m);
    say("done ", "calculating marginal likelihood and various summaries ");

    vekreg R;
    R.loglik = pdfavg_(L, weights);
    R.priorbeta = pdfmvn1_(betabar, beta0r_, B0invstar);
    const double prioralph = pdfg1_(alphabar, a_alpha, b_alpha);
    R.priorlamst = 0.0;
    for (int j = 0; j < J; ++j)
        R.priorlamst += pdfg1_(lamstbar(j), lamstnu0(j) / 2.0, lamstd0(j) / 2.0);
    R.pdflamst = pdflamst;
    R.pdfb = pdfb;
    R.logmarg = prioralph + R.loglik + R.priorbeta + R.priorlamst - (pdflamst + pdfb);
    R.nse = margnse_(O, 20);
    R.beta = betas;
    R.s2 = std::move(betas);
    R.lam = std::move(lams);
    R.lambar = lambar;
    R.B0invbar = B0invstar;
    R.lamstnu0 = lamstnu0;
    R.lamstd0 = lamstd0;
    R.priortau2 = R.pdftau2 = R.nu0 = R.d0 = 0.0;
    return R;
}

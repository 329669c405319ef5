#include "param/poisson.h"

#include <cmath>
#include <string>

#include "distributions/distributions.h"
#include "param/poissmode.h"
#include "param/regstart.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

namespace {

// The kernel and the proposal density of one point.
struct poisstarget {
    const arma::vec &y, &o, &b0, &betamode;
    const arma::mat &X, &B0inv, &B1inv;
    double nu;

    double lpost(const arma::vec& beta) const {
        return likpoiss_(y, X, o, beta) + pdfmvn1_(beta, b0, B0inv);
    }
    double lq(const arma::vec& beta) const { return pdfmvt1_(beta, betamode, B1inv, nu); }
};

// Sweep t (1-based) opens a progress block when t/d is a whole number; an
// interval of 0 never does (t/0 is infinite).
bool printsweepevery(int t, double d) {
    const double q = t / d;
    if (q - std::round(q) != 0.0) return false;
    printitem("this is g" + std::to_string(t));
    return true;
}

}  // namespace

arma::vec betapoissgen_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                        const arma::vec& beta, double& lpost, double& lq, const arma::vec& b0,
                        const arma::mat& B0inv, double nu, const arma::vec& betamode,
                        const arma::mat& B1, const arma::mat& B1inv, int& acc) {
    const poisstarget T{y, o, b0, betamode, X, B0inv, B1inv, nu};
    rngscope scope;
    arma::vec prop = rndmvt_(nu, betamode, B1);
    const double lpprop = T.lpost(prop), lqprop = T.lq(prop);
    return mhstep_(prop, beta, lpprop, lpost, lq, lqprop, lpost, lq, acc);
}

double rstpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o, double lpostbar,
                 double lqbar, const arma::vec& b0, const arma::mat& B0inv, double nu,
                 const arma::vec& betamode, const arma::mat& B1, const arma::mat& B1inv) {
    const poisstarget T{y, o, b0, betamode, X, B0inv, B1inv, nu};
    rngscope scope;
    const arma::vec prop = rndmvt_(nu, betamode, B1);
    return alphaq_(lpostbar, T.lpost(prop), lqbar, T.lq(prop));
}

vekreg poissreg_(const arma::vec& y, const arma::mat& X, const arma::vec& o, const arma::vec& b0,
                 const arma::mat& B0, double nu, double d, int n0, int m) {
    checksweeps("poissreg_", n0, m);
    checkregdata("poissreg_", y, X, b0, B0, 4);
    checkfinite(argname("poissreg_", "o", 3), o);
    checkpositive(argname("poissreg_", "nu", 6), nu);
    const int k = static_cast<int>(X.n_cols);
    const arma::mat B0inv = arma::inv(B0);
    arma::mat betad(k, m, arma::fill::zeros);
    arma::rowvec lpostd(m, arma::fill::zeros), lqd(m, arma::fill::zeros);

    const vekreg M = betanewtpoiss_(y, X, o, b0, B0inv);
    const arma::vec& betamode = M.betamode;
    const arma::mat &B1 = M.B1, &B1inv = M.B1inv;
    const poisstarget T{y, o, b0, betamode, X, B0inv, B1inv, nu};

    arma::vec beta = betamode;
    double lpost = T.lpost(beta), lq = T.lq(beta), accepted = 0.0;
    int acc = 0;
    rngscope scope;
    for (int i = -n0; i < m; ++i) {
        beta = betapoissgen_(y, X, o, beta, lpost, lq, b0, B0inv, nu, betamode, B1, B1inv, acc);
        accepted += acc;
        const int t = i + n0 + 1;
        if (printsweepevery(t, d)) {
            printitem("this is beta1");
            printitem(beta);
            printitem("this is MH rate");
            printitem(accepted / t);
            printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            lpostd(i) = lpost;
            lqd(i) = lq;
        }
    }

    // the ordinate at the posterior mean: the mean acceptance probability of
    // moves from the kept draws to betabar, over that of moves from betabar
    // to fresh proposals, times the proposal density at betabar
    arma::inplace_trans(betad);
    const arma::vec betabar = arma::mean(betad, 0).t();
    const double lpostbar = T.lpost(betabar), lqbar = T.lq(betabar);
    arma::rowvec a(m), b(m), w;
    for (int j = 0; j < m; ++j) a(j) = alphaq_(lpostd(j), lpostbar, lqd(j), lqbar);
    for (int g = 0; g < m; ++g)
        b(g) = rstpoiss_(y, X, o, lpostbar, lqbar, b0, B0inv, nu, betamode, B1, B1inv);

    vekreg r;
    r.beta = std::move(betad);
    r.pdfb = lqbar + pdfavg_(a, w) - pdfavg_(b, w);
    r.loglik = likpoiss_(y, X, o, betabar);
    r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
    r.logmarg = r.loglik + r.priorbeta - r.pdfb;
    return r;
}

#include "param/poisson.h"

#include <cmath>
#include <string>

#include "distributions/distributions.h"
#include "param/poissmode.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

namespace {

// The kernel and the proposal density of one point, with the constants of
// a run formed once: lfact, the sum of lgamma(y_i + 1), and the upper
// Cholesky factors of B0inv, of B1inv and of the symmetrised B1.
struct poisstarget {
    const arma::vec &y, &o, &b0, &betamode;
    const arma::mat& X;
    double nu, lfact;
    arma::mat U0, U1, F1;

    poisstarget(const arma::vec& y, const arma::vec& o, const arma::vec& b0,
                const arma::vec& betamode, const arma::mat& X, const arma::mat& B0inv,
                const arma::mat& B1, const arma::mat& B1inv, double nu)
        : y(y), o(o), b0(b0), betamode(betamode), X(X), nu(nu), lfact(kv::lfactsum(y)),
          U0(arma::chol(B0inv)), U1(arma::chol(B1inv)), F1(arma::chol((B1 + B1.t()) / 2.0)) {}

    double lpost(const arma::vec& beta) const {
        return kv::likpoiss(y, X, o, beta, lfact) + pdfmvn1a_(beta, b0, U0);
    }
    double lq(const arma::vec& beta) const { return kv::pdfmvt1chol(beta, betamode, U1, nu); }

    // One Metropolis-Hastings step from beta (betapoissgen_).
    arma::vec step(const arma::vec& beta, double& lpostcur, double& lqcur, int& acc) const {
        kv::rngscope scope;
        arma::vec prop = kv::rndmvtchol(nu, betamode, F1);
        const double lpprop = lpost(prop), lqprop = lq(prop);
        return mhstep_(prop, beta, lpprop, lpostcur, lqcur, lqprop, lpostcur, lqcur, acc);
    }

    // One term of the reduced run (rstpoiss_).
    double reduced(double lpostbar, double lqbar) const {
        kv::rngscope scope;
        const arma::vec prop = kv::rndmvtchol(nu, betamode, F1);
        return alphaq_(lpostbar, lpost(prop), lqbar, lq(prop));
    }
};

// Prints the sweep line and returns true when sweep t (1-based) opens a
// progress block, that is when t/d is a whole number; an interval of 0
// never does (t/0 is infinite).
bool printifblockclosesevery(int t, double d) {
    const double q = t / d;
    if (q - std::round(q) != 0.0) return false;
    kv::printitem("this is g" + std::to_string(t));
    return true;
}

}  // namespace

arma::vec betapoissgen_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                        const arma::vec& beta, double& lpost, double& lq, const arma::vec& b0,
                        const arma::mat& B0inv, double nu, const arma::vec& betamode,
                        const arma::mat& B1, const arma::mat& B1inv, int& acc) {
    const poisstarget T(y, o, b0, betamode, X, B0inv, B1, B1inv, nu);
    return T.step(beta, lpost, lq, acc);
}

double rstpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o, double lpostbar,
                 double lqbar, const arma::vec& b0, const arma::mat& B0inv, double nu,
                 const arma::vec& betamode, const arma::mat& B1, const arma::mat& B1inv) {
    const poisstarget T(y, o, b0, betamode, X, B0inv, B1, B1inv, nu);
    return T.reduced(lpostbar, lqbar);
}

vekreg poissreg_(const arma::vec& y, const arma::mat& X, const arma::vec& o, const arma::vec& b0,
                 const arma::mat& B0, double nu, double d, int n0, int m) {
    kv::checksweeps("poissreg_", n0, m);
    kv::checkregdata("poissreg_", y, X, b0, B0, 4);
    kv::checkfinite(kv::argname("poissreg_", "o", 3), o);
    kv::checkpositive(kv::argname("poissreg_", "nu", 6), nu);
    kv::checkdfabovemin(kv::argname("poissreg_", "nu", 6), nu,
                        "the t proposal's chi-square(nu) draws underflow to 0");
    const int k = static_cast<int>(X.n_cols);
    const arma::mat B0inv = arma::inv(B0);
    arma::mat betad(k, m, arma::fill::zeros);
    arma::rowvec lpostd(m, arma::fill::zeros), lqd(m, arma::fill::zeros);

    const vekreg M = betanewtpoiss_(y, X, o, b0, B0inv);
    const arma::vec& betamode = M.betamode;
    const arma::mat &B1 = M.B1, &B1inv = M.B1inv;
    const poisstarget T(y, o, b0, betamode, X, B0inv, B1, B1inv, nu);

    arma::vec beta = betamode;
    double lpost = T.lpost(beta), lq = T.lq(beta), accepted = 0.0;
    int acc = 0;
    kv::rngscope scope;
    for (int i = -n0; i < m; ++i) {
        beta = T.step(beta, lpost, lq, acc);
        accepted += acc;
        const int t = i + n0 + 1;
        if (printifblockclosesevery(t, d)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printitem("this is MH rate");
            kv::printitem(accepted / t);
            kv::printstars();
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
    for (int g = 0; g < m; ++g) b(g) = T.reduced(lpostbar, lqbar);

    vekreg r;
    r.beta = std::move(betad);
    r.pdfb = lqbar + pdfavg_(a, w) - pdfavg_(b, w);
    r.loglik = likpoiss_(y, X, o, betabar);
    r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
    r.logmarg = r.loglik + r.priorbeta - r.pdfb;
    return r;
}

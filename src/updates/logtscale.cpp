/*
 * Updates psi by Metropolis-Hastings and supplies the pieces around that step. newtonraphsontpsi_
 * climbs the log-likelihood with tgrad_ and thess_ and gives a location and squared scale that can
 * serve as mhat and s2hat. psigenmh_ and rst_ pack their arguments into a tstep, so both use the
 * same proposal, kernel and proposal density. psiprior_ stands apart and simulates a normal prior
 * for psi.
 */
#include "updates/logtscale.h"

#include <cmath>
#include <limits>

#include "distributions/distributions.h"

namespace {

// The proposal, its log density and the log posterior kernel of one step.
struct tstep {
    // Held by reference, so the residuals must outlive the tstep.
    const arma::vec& e;
    double nu, mu0, V0, df, mhat, s2hat;

    double kernel(double psi) const { return pdfnor1_(psi, mu0, V0) + logliktpsi_(psi, e, nu); }
    double logq(double psi) const { return pdft1_(psi, mhat, s2hat, df); }
    // a normal, then a chi-square
    double draw() const {
        // The two variates are drawn in separate statements because the order of evaluation inside
        // one expression is not fixed, and swapping them would change the stream.
        const double z = rndn_();
        const double c = rndc_(df);
        return mhat + std::sqrt(s2hat) * z / std::sqrt(c / df);
    }
};

// min(1, exp(x)), NaN kept as NaN
double upto1(double x) {
    // An overflowing exp gives infinity and is capped at 1; NaN fails the comparison and is
    // returned as it is.
    const double a = std::exp(x);
    return a > 1.0 ? 1.0 : a;
}

}  // namespace

double logliktpsi_(double psi, const arma::vec& e, double nu) {
    return arma::accu(pdft1v_(e, 0.0, std::exp(psi), nu));
}

double tgrad_(double psi, const arma::vec& e, double nu) {
    const double nE = nu * std::exp(psi), c = (nu + 1.0) * 0.5;
    double sum = 0.0;
    for (const double ei : e) {
        const double s = ei * ei;
        // A zero residual adds -1/2 and a huge one nearly nu/2. With nu = 4, psi = 0 and e = 2 the
        // term is 2.5 * 4 / 8 - 0.5 = 0.75.
        sum += c * s / (nE + s) - 0.5;
    }
    return sum;
}

double thess_(double psi, const arma::vec& e, double nu) {
    const double nE = nu * std::exp(psi), c = (nu + 1.0) * 0.5;
    double sum = 0.0;
    for (const double ei : e) {
        const double s = ei * ei, d = nE + s;
        // The same residual gives -2.5 * 4 * 4 / 64 = -0.625, so one Newton step from 0 moves psi
        // to 0.75 / 0.625 = 1.2 with v = 1.6.
        sum += -c * nE * s / (d * d);
    }
    return sum;
}

double newtonraphsontpsi_(double psi0, const arma::vec& e, double nu, int N, double& v) {
    double psi = psi0;
    for (int t = 0; t < N; ++t) {
        const double h = thess_(psi, e, nu);
        if (h == 0.0) {
            v = std::numeric_limits<double>::infinity();
            return psi;
        }
        const double g = tgrad_(psi, e, nu);
        // Set before psi moves, so v belongs to the iterate being left. With N below 1 the loop is
        // skipped and v is not written.
        v = -1.0 / h;
        psi = psi - g / h;
    }
    return psi;
}

double psigenmh_(const arma::vec& e, double psi, double nu, double mu0, double V0, double df,
                 double mhat, double s2hat, double /*unused*/, double psistar, int flag, int& acc,
                 double& ord) {
    const tstep T{e, nu, mu0, V0, df, mhat, s2hat};
    kv::rngscope scope;
    const double psinew = T.draw();
    const double P1 = T.kernel(psinew), P0 = T.kernel(psi);
    const double Q0 = T.logq(psi), Q1 = T.logq(psinew);
    const double U = rndu_();
    // If any of the four terms makes the sum NaN, the comparison is false and the old state is
    // kept.
    acc = std::log(U) <= P1 - P0 + Q0 - Q1 ? 1 : 0;
    const double x = acc ? psinew : psi, Px = acc ? P1 : P0, Qx = acc ? Q1 : Q0;
    if (flag == 1) {
        const double Ps = T.kernel(psistar), Qs = T.logq(psistar);
        ord = std::exp(Qs) * upto1(Ps - Px + Qx - Qs);
    } else {
        ord = 0.0;
    }
    return x;
}

double rst_(const arma::vec& e, double nu, double mu0, double V0, double df, double mhat,
            double s2hat, double /*unused*/, double psistar) {
    const tstep T{e, nu, mu0, V0, df, mhat, s2hat};
    kv::rngscope scope;
    const double psi1 = T.draw();
    // The move is evaluated from psistar to the draw, the reverse of the direction in psigenmh_,
    // and no uniform is needed because nothing is accepted.
    return upto1(T.kernel(psi1) - T.kernel(psistar) + T.logq(psistar) - T.logq(psi1));
}

double psiprior_(double mean, double sd, double& v) {
    // An inverse gamma has mean b / (a - 1) and variance mean^2 / (a - 2), which gives a and b.
    // Mean 2 and sd 1 yield a = 6 and b = 10.
    const double a = mean * mean / (sd * sd) + 2.0;
    const double b = (a - 1.0) * mean;
    const arma::vec lt = arma::log(rndig_(10000, a, b));
    v = arma::var(lt);
    return arma::mean(lt);
}

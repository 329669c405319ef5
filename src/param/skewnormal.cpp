#include "param/skewnormal.h"

#include <cmath>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/toolkit.h"
#include "updates/updates.h"

namespace {

// z_i ~ N(om e_i / omega2, 1 - om^2 / omega2) truncated to z_i > 0, e = y -
// X beta: the probit latent draw with every response 1.
arma::vec drawlatent(const arma::vec& ones, const arma::vec& e, double om, double omega2) {
    const int n = static_cast<int>(e.n_elem);
    const arma::vec mu = (om * e) / omega2;
    const arma::vec w(n, arma::fill::value(1.0 / std::sqrt(1.0 - om * om / omega2)));
    return zgenbinprobit_(ones, n, mu, w);
}

// The state a run starts from: positive half-normal z, then least squares
// of y on [X, z] and its residual variance (divisor n - k - 1). Xz holds
// [X, z], e the residual y - X beta of the latent draw.
struct snstate {
    arma::vec ones, z, beta, e;
    arma::mat Xz;
    double om, s2, omega2;
};

snstate startstate(const arma::vec& y, const arma::mat& X) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    snstate S;
    S.ones.ones(n);
    S.z = zgenbinprobit_(S.ones, n, arma::vec(n, arma::fill::zeros), S.ones);
    S.Xz = arma::join_rows(X, S.z);
    const arma::vec theta = kv::lsstart(y, S.Xz, S.s2);
    S.beta = theta.rows(0, k - 1);
    S.om = theta(k);
    S.omega2 = S.s2 + S.om * S.om;
    kv::residual(y, X, S.beta, S.e);
    return S;
}

// New z into S (and column k of [X, z]) from the current e, om and omega2.
void redrawlatent(snstate& S, int k) {
    S.z = drawlatent(S.ones, S.e, S.om, S.omega2);
    S.Xz.col(k) = S.z;
}

// theta = (beta, om) from its normal full conditional given z and s2t, the
// cross-products of [X, z] formed anew.
arma::vec drawtheta(const snstate& S, const arma::vec& y, int k, double s2t,
                    const arma::vec& B0invb0, const arma::mat& B0inv, const arma::vec& point,
                    int flag, double& lnord) {
    return kv::betadrawcrosscov(S.Xz.t() * y, S.Xz.t() * S.Xz, k + 1, s2t, B0invb0, B0inv, point,
                                flag, lnord);
}

// beta and om of theta into S, with omega2 for variance s2t and e.
void settheta(snstate& S, const arma::vec& y, const arma::mat& X, const arma::vec& theta,
              double s2t) {
    const int k = static_cast<int>(X.n_cols);
    S.beta = theta.rows(0, k - 1);
    S.om = theta(k);
    S.omega2 = S.om * S.om + s2t;
    kv::residual(y, X, S.beta, S.e);
}

// om from N(b0om, c s2t) updated by the regression of e on z.
double drawom(const arma::vec& e, const arma::vec& z, double s2t, double b0om, double c,
              double point, int flag, double& lnord) {
    const int n = static_cast<int>(e.n_elem);
    double b1, B1, B1inv;
    return betareggen_(e, n, z, 1, s2t, b0om / (c * s2t), 1.0 / (c * s2t), point, flag, b1, B1,
                       B1inv, lnord);
}

// The kept draws: coefficients by column, s2t with the doubled posterior
// shape and scale of its draw.
struct sndraws {
    arma::mat beta;
    arma::rowvec s2t, nu1, d1;
    sndraws(int rows, int m)
        : beta(rows, m, arma::fill::zeros),
          s2t(m, arma::fill::zeros),
          nu1(m, arma::fill::zeros),
          d1(m, arma::fill::zeros) {}
    void keep(int i, const arma::vec& b, double s, double n1, double dd) {
        beta.col(i) = b;
        s2t(i) = s;
        nu1(i) = n1;
        d1(i) = dd;
    }
};

void printsnblock(const arma::vec& coef, double s2t, double om) {
    kv::printitem("this is beta");
    kv::printitem(coef);
    kv::printitem("this is s2t");
    kv::printitem(s2t);
    kv::printitem("this is om");
    kv::printitem(om);
    kv::printstars();
}

// The Rao-Blackwellised ordinate of s2t at s2tbar, its scaled ordinates in
// row 0 of O.
double s2tordinate(const sndraws& D, double s2tbar, arma::mat& O) {
    arma::rowvec w;
    const double p = pdfavg_(pdfig1r_(s2tbar, 0.5 * D.nu1, 0.5 * D.d1), w);
    O.row(0) = w;
    return p;
}

// The two members that draw theta in one block: the reduced run with s2t
// at s2tbar from the last state, the theta ordinate and the result.
vekreg jointtail(snstate& S, sndraws& D, const arma::vec& y, const arma::mat& X,
                 const arma::vec& b0, const arma::mat& B0inv, double nu0, double d0, int m) {
    const int k = static_cast<int>(X.n_cols);
    const arma::vec thetabar = arma::mean(D.beta, 1);
    const double s2tbar = arma::mean(D.s2t);
    arma::mat O(2, m);
    const double pdfs2t = s2tordinate(D, s2tbar, O);

    const arma::vec B0invb0 = B0inv * b0;
    arma::rowvec ord(m), w;
    double lnord;
    for (int g = 0; g < m; ++g) {
        S.omega2 = S.om * S.om + s2tbar;
        redrawlatent(S, k);
        const arma::vec theta = drawtheta(S, y, k, s2tbar, B0invb0, B0inv, thetabar, 1, lnord);
        ord(g) = lnord;
        settheta(S, y, X, theta, s2tbar);
    }
    const double pdfb = pdfavg_(ord, w);
    O.row(1) = w;

    vekreg r;
    r.loglik = likregsn_(y, X, thetabar, s2tbar);
    r.priorbeta = pdfmvn1_(thetabar, b0, B0inv);
    r.priors2t = pdfig1_(s2tbar, 0.5 * nu0, 0.5 * d0);
    r.pdfb = pdfb;
    r.pdfs2t = pdfs2t;
    r.logmarg = r.loglik + r.priorbeta + r.priors2t - r.pdfs2t - r.pdfb;
    r.nse = margnse_(O, 20);
    r.beta = std::move(D.beta);
    r.s2t = std::move(D.s2t);
    return r;
}

}  // namespace

vekreg gaussregsn_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                   const arma::mat& B0, double s2mean, double s2sd, int n0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    // the starting variance divides by n - k - 1: z is a regressor too
    kv::checkregression("gaussregsn_", n, k + 1, n0, m);
    kv::checkregdata("gaussregsn_", y, X, b0, B0, 3);
    kv::checkvarprior({"gaussregsn_", "s2mean", "s2sd", 5}, s2mean, s2sd);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    const double b0om = b0(k), c = B0(k, k);
    const arma::vec b0beta = b0.rows(0, k - 1);
    const arma::mat B0betainv = arma::inv(B0.submat(0, 0, k - 1, k - 1));
    const arma::vec B0betainvb0 = B0betainv * b0beta;
    const arma::mat XX = X.t() * X;

    kv::rngscope scope;
    snstate S = startstate(y, X);
    sndraws D(k, m);
    arma::rowvec omd(m, arma::fill::zeros);
    const arma::vec none;
    double s2t = 0.0, nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        S.z = drawlatent(S.ones, S.e, S.om, S.omega2);
        s2t = s2treggensn_(y, n, X, S.beta, S.z, b0om, c, nu0, d0, nu1, d1);
        const arma::vec beta =
            kv::betadrawsn(y, X, k, XX, S.z, b0om, c, s2t, B0betainvb0, B0betainv, none, 0, lnord);
        kv::residual(y, X, beta, S.e);
        S.om = drawom(S.e, S.z, s2t, b0om, c, 0.0, 0, lnord);
        S.omega2 = S.om * S.om + s2t;
        if (kv::printifblockcloses(n0, i, 10000)) printsnblock(beta, s2t, S.om);
        if (i >= 0) {
            D.keep(i, beta, s2t, nu1, d1);
            omd(i) = S.om;
        }
        S.beta = beta;
    }

    const arma::vec betabar = arma::mean(D.beta, 1);
    const double ombar = arma::mean(omd), s2tbar = arma::mean(D.s2t);
    arma::mat O(3, m);
    const double pdfs2t = s2tordinate(D, s2tbar, O);

    // s2t at s2tbar: the ordinate of beta at betabar
    arma::rowvec ordb(m), ordom(m), w;
    for (int g = 0; g < m; ++g) {
        S.z = drawlatent(S.ones, S.e, S.om, S.om * S.om + s2tbar);
        const arma::vec beta = kv::betadrawsn(y, X, k, XX, S.z, b0om, c, s2tbar, B0betainvb0,
                                              B0betainv, betabar, 1, ordb(g));
        kv::residual(y, X, beta, S.e);
        S.om = drawom(S.e, S.z, s2tbar, b0om, c, 0.0, 0, lnord);
    }
    const double pdfb = pdfavg_(ordb, w);
    O.row(1) = w;

    // s2t and beta at their means: the ordinate of om at ombar
    kv::residual(y, X, betabar, S.e);
    for (int g = 0; g < m; ++g) {
        S.z = drawlatent(S.ones, S.e, S.om, S.om * S.om + s2tbar);
        S.om = drawom(S.e, S.z, s2tbar, b0om, c, ombar, 1, ordom(g));
    }
    const double pdfom = pdfavg_(ordom, w);
    O.row(2) = w;

    vekreg r;
    r.loglik = likregsn_(y, X, rbind_(betabar, ombar), s2tbar);
    const double pbeta = pdfmvn1_(betabar, b0beta, B0betainv);
    const double pom = pdfnor1_(ombar, b0om, c * s2tbar);
    r.priors2t = pdfig1_(s2tbar, 0.5 * nu0, 0.5 * d0);
    r.logmarg = pbeta + r.priors2t + pom + r.loglik - (pdfs2t + pdfb + pdfom);
    r.nse = margnse_(O, 20);
    r.beta = arma::join_cols(D.beta, omd);
    r.s2t = std::move(D.s2t);
    r.priorbeta = pbeta + pom;
    r.pdfb = pdfb;
    r.pdfs2t = pdfs2t;
    return r;
}

vekreg gaussregsn0_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                    const arma::mat& B0, double s2mean, double s2sd, int n0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    // the starting variance divides by n - k - 1: z is a regressor too
    kv::checkregression("gaussregsn0_", n, k + 1, n0, m);
    kv::checkregdata("gaussregsn0_", y, X, b0, B0, 3);
    kv::checkvarprior({"gaussregsn0_", "s2mean", "s2sd", 5}, s2mean, s2sd);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    const arma::mat B0inv = arma::inv(B0);
    const arma::vec B0invb0 = B0inv * b0;

    kv::rngscope scope;
    snstate S = startstate(y, X);
    sndraws D(k + 1, m);
    const arma::vec none;
    arma::vec ez;
    double s2t = S.s2, nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        redrawlatent(S, k);
        const arma::vec theta = drawtheta(S, y, k, s2t, B0invb0, B0inv, none, 0, lnord);
        kv::residual(y, S.Xz, theta, ez);
        s2t = s2reggen_(ez, n, nu0, d0, nu1, d1);
        settheta(S, y, X, theta, s2t);
        if (kv::printifblockcloses(n0, i, 10000)) printsnblock(theta, s2t, S.om);
        if (i >= 0) D.keep(i, theta, s2t, nu1, d1);
    }
    return jointtail(S, D, y, X, b0, B0inv, nu0, d0, m);
}

vekreg gaussregsn00_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                     const arma::mat& B0, double s2mean, double s2sd, int n0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    // the starting variance divides by n - k - 1: z is a regressor too
    kv::checkregression("gaussregsn00_", n, k + 1, n0, m);
    kv::checkregdata("gaussregsn00_", y, X, b0, B0, 3);
    kv::checkvarprior({"gaussregsn00_", "s2mean", "s2sd", 5}, s2mean, s2sd);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    const double b0om = b0(k), c = B0(k, k);

    kv::rngscope scope;
    snstate S = startstate(y, X);
    sndraws D(k + 1, m);
    const arma::vec none;
    arma::mat B0s = B0;
    double s2t = 0.0, nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        redrawlatent(S, k);
        s2t = s2treggensn_(y, n, X, S.beta, S.z, b0om, c, nu0, d0, nu1, d1);
        B0s(k, k) = c * s2t;
        const arma::mat B0sinv = arma::inv(B0s);
        const arma::vec theta = drawtheta(S, y, k, s2t, B0sinv * b0, B0sinv, none, 0, lnord);
        settheta(S, y, X, theta, s2t);
        if (kv::printifblockcloses(n0, i, 10000)) printsnblock(theta, s2t, S.om);
        if (i >= 0) D.keep(i, theta, s2t, nu1, d1);
    }
    B0s(k, k) = c * arma::mean(D.s2t);
    return jointtail(S, D, y, X, b0, arma::inv(B0s), nu0, d0, m);
}

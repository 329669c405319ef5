#include "param/probit.h"

#include <cmath>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/argchecks.h"
#include "toolkit/packed.h"
#include "toolkit/selection.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

namespace {

// A binary run: the data, the prior precision, the least-squares start and
// the t step's workspace of the row-weighted [X, z].
struct binrun {
    binrun(const char* who, const arma::vec& y, const arma::mat& X, const arma::vec& b0,
           const arma::mat& B0, int n0, int m)
        : y(y), X(X), n(static_cast<int>(y.n_elem)), k(static_cast<int>(X.n_cols)),
          M(y.n_elem, X.n_cols) {
        kv::checknsesweeps(who, n0, m);
        kv::checkbinary(kv::argname(who, "y", 1), y);
        kv::checkregdata(who, y, X, b0, B0, 3);
        kv::priorprecision(b0, B0, B0inv, B0invb0);
        beta = arma::solve(X, y);
    }
    const arma::vec& y;
    const arma::mat& X;
    int n, k;
    kv::tmixture M;
    arma::mat B0inv;
    arma::vec B0invb0, beta, z;

    // t link: utilities given beta with the weights integrated out, then
    // new root weights given them, and the weighted cross-products of [X, z]
    // (one product X beta).
    void tutilities(double nu) {
        const arma::vec mean = X * beta;
        z = zgenbintprobit_(y, n, mean, nu);
        M.e = z - mean;
        M.reweight(X, z, 1.0, nu);
    }

    // The terms shared by the three samplers; O holds the rows of the
    // averages in logmarg (the scaled beta ordinates first). logmarg is left
    // to the caller, and with it the bound of a 0/1 response's log p(y),
    // above which the nse is +Inf.
    vekreg result(arma::mat betad, const arma::vec& betabar, const arma::vec& b0, double loglik,
                  double pdfb, const arma::mat& O) const {
        vekreg r;
        r.beta = std::move(betad);
        r.loglik = loglik;
        r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
        r.pdfb = pdfb;
        r.nse = margnse_(O, 20);
        return r;
    }
};

}  // namespace

vekreg binprobit_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, int n0, int m) {
    binrun S("binprobit_", y, X, b0, B0, n0, m);
    const int n = S.n, k = S.k;
    arma::mat betad(k, m, arma::fill::zeros), b1d(k, m, arma::fill::zeros);

    // at unit scale the full-conditional precision P1 = X'X + B0inv never
    // changes: its inverse and the factor of the draw are formed once
    const arma::mat P1 = X.t() * X + S.B0inv;
    const arma::mat B1 = arma::inv_sympd(P1);
    const arma::mat R1t = arma::chol(B1).t();

    const arma::vec ones(n, arma::fill::ones);
    arma::vec b1;
    for (int i = -n0; i < m; ++i) {
        S.z = zgenbinprobit_(y, n, X * S.beta, ones);
        b1 = B1 * (X.t() * S.z + S.B0invb0);
        S.beta = b1 + R1t * rndn_(k);
        if (i >= 0) {
            betad.col(i) = S.beta;
            b1d.col(i) = b1;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1);
    arma::rowvec ow;
    const double pdfb =
        pdfavg_(pdfmvn1_(arma::mat(arma::repmat(betabar, 1, m)), b1d, P1).t(), ow);

    vekreg r = S.result(std::move(betad), betabar, b0, likbinprob_(y, X, betabar), pdfb, ow);
    r.logmarg = r.loglik + r.priorbeta - r.pdfb;
    r.nse = kv::boundednse(r.logmarg, 0.0, r.nse);
    return r;
}

vekreg bintprobitnufixed_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                          const arma::mat& B0, double nu, int n0, int m) {
    binrun S("bintprobitnufixed_", y, X, b0, B0, n0, m);
    kv::checkdfpositive("bintprobitnufixed_", nu);
    const int n = S.n, k = S.k;
    arma::mat betad(k, m, arma::fill::zeros), b1d(k, m, arma::fill::zeros),
        P1d(k * (k + 1) / 2, m, arma::fill::zeros);

    // the precision and the mean of the unit-scale conditional, one factor
    // of it for the mean and the draw
    arma::vec b1;
    arma::mat U, P1;
    for (int i = -n0; i < m; ++i) {
        S.tutilities(nu);
        P1 = S.M.XX + S.B0inv;
        S.beta = kv::precisiondraw(P1, S.M.Xy + S.B0invb0, k, b1, U);
        if (i >= 0) {
            betad.col(i) = S.beta;
            b1d.col(i) = b1;
            P1d.col(i) = vech_(P1);
        }
    }

    // Rao-Blackwellised over the kept sweeps, each with its own precision
    const arma::vec betabar = arma::mean(betad, 1);
    arma::rowvec ord(m), ow;
    for (int t = 0; t < m; ++t)
        ord(t) = pdfmvn1_(betabar, arma::vec(b1d.col(t)), xpnd_(arma::vec(P1d.col(t))));
    const double pdfb = pdfavg_(ord, ow);

    vekreg r =
        S.result(std::move(betad), betabar, b0, likbinregt_(y, X, betabar, nu), pdfb, ow);
    r.logmarg = r.loglik + r.priorbeta - r.pdfb;
    r.nse = kv::boundednse(r.logmarg, 0.0, r.nse);
    return r;
}

vekreg bintprobit_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                   const arma::mat& B0, const arma::vec& nugrid, const arma::vec& nuprior, int n0,
                   int m) {
    binrun S("bintprobit_", y, X, b0, B0, n0, m);
    kv::checkdfgrid(kv::argname("bintprobit_", "nugrid", 5), nugrid);
    kv::checkprobabilities(kv::argname("bintprobit_", "nuprior", 6), nuprior, nugrid.n_elem);
    const int k = S.k, G = static_cast<int>(nugrid.n_elem);
    arma::mat betad(k, m, arma::fill::zeros), nud(1, m, arma::fill::zeros),
        pd(G, m, arma::fill::zeros);

    // utilities with the weights integrated out, new weights, beta
    const arma::vec none;
    double lnord;
    auto sweep = [&](double nu, const arma::vec& point, int flag) {
        S.tutilities(nu);
        S.beta = S.M.betadraw(1.0, S.B0invb0, S.B0inv, point, flag, lnord);
    };

    arma::vec p;
    double nu;
    for (int i = -n0; i < m; ++i) {
        // nu given beta, with the utilities and the weights integrated out;
        // then the utilities and weights are drawn afresh at the new nu (given
        // the weights of the sweep before they would not be drawn from their
        // conditional at the new nu, and the chain would favour heavy tails)
        nu = nubinreggen_(y, X, S.beta, nugrid, nuprior, p);
        sweep(nu, none, 0);
        if (i >= 0) {
            betad.col(i) = S.beta;
            nud(0, i) = nu;
            pd.col(i) = p;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1);
    const arma::vec pbar = arma::mean(pd, 1);
    const arma::uword g = static_cast<arma::uword>(maxindc_(pbar)(0));
    const double nustar = nugrid(g);

    // reduced run at nustar, ordinate of beta at betabar
    arma::rowvec ord(m), ow;
    for (int t = 0; t < m; ++t) {
        sweep(nustar, betabar, 1);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);

    // the averaged grid probability of nustar is a Monte Carlo mean too: its
    // error enters the nse beside that of the beta ordinate
    const arma::mat O = arma::join_cols(ow, pd.row(g));
    vekreg r =
        S.result(std::move(betad), betabar, b0, likbinregt_(y, X, betabar, nustar), pdfb, O);
    r.nu = std::move(nud);
    r.nuprob = std::move(pd);
    r.logmarg = r.loglik + r.priorbeta + std::log(nuprior(g)) - (std::log(pbar(g)) + r.pdfb);
    // the prior weights of the grid are not normalised, so logmarg estimates
    // log p(y) + log sum(nuprior), and log p(y) <= 0
    r.nse = kv::boundednse(r.logmarg, std::log(arma::accu(nuprior)), r.nse);
    return r;
}

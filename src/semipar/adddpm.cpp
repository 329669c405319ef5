/*
 * Runs two Gibbs samplers for additive regressions with Dirichlet-process errors and turns each
 * run into a log marginal likelihood. Both go through setup, which validates the arguments, builds
 * the design and gives the prior in precision form plus a least-squares start. The main run then
 * repeats a chain step, a coefficient draw and an advance of the chain to the new coefficients,
 * and its posterior means fix the point of evaluation. A reduced run continues the same chain
 * object to get the joint ordinate of alpha and beta there, and likelihood, priors and ordinates
 * are combined on the log scale.
 */
#include "semipar/adddpm.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "semipar/dpchains.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "toolkit/reductions.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

namespace {

// The design, the coefficient prior N(b0, B0) in precision form and the
// least-squares start: what both samplers set up alike.
struct adddesign {
    arma::mat B, B0inv;
    arma::vec B0invb0, beta;
    int n, k;
};

// The data of the design: X and Z with a row per observation of y, a knot
// count and a knot type per column of Z, and every spline column (more than
// 4 knots) with knots that the spline can take: a range, and distinct
// quantile knots for knot type 1 (equally spaced ones are distinct where
// there is a range).
void checkdata(const char* who, const arma::vec& y, const arma::mat& X, const arma::mat& Z,
               const arma::Col<int>& nknots, const arma::Col<int>& knottype) {
    const std::string xname = kv::argname(who, "X", 2), zname = kv::argname(who, "Z", 3);
    kv::checkhasrows(xname, X.n_rows);
    kv::checkrows(xname, X.n_rows, y.n_elem);
    kv::checksquares(kv::argname(who, "y", 1), y);
    const arma::uword q = Z.n_cols;
    if (q == 0) return;
    kv::checkrows(zname, Z.n_rows, y.n_elem);
    const struct {
        const char* name;
        int pos;
        const arma::Col<int>& v;
    } percolumn[] = {{"nknots", 4, nknots}, {"knottype", 5, knottype}};
    for (const auto& c : percolumn)
        if (c.v.n_elem < q)
            throw std::invalid_argument(kv::argname(who, c.name, c.pos) +
                                        " must have one element per column of Z, " +
                                        std::to_string(q) + ", not " +
                                        std::to_string(c.v.n_elem));
    for (arma::uword j = 0; j < q; ++j) {
        const int S = nknots(j);
        if (S <= 4) continue;
        const arma::vec z = Z.col(j);
        const std::string col = zname + " column " + std::to_string(j + 1);
        if (z.min() == z.max())
            throw std::invalid_argument(col + " is constant (" + kv::showvalue(z(0)) +
                                        "): a spline needs a range; give it at most 4 knots to "
                                        "enter linearly, or drop it");
        if (knottype(j) != 1) continue;
        // The knots are computed here just to compare neighbours. The test is negated so that a
        // NaN knot fails too, and the message counts from one: if t(2) equals t(3), i is 3 and
        // knots 3 and 4 are named.
        const arma::vec t = kv::splineknots(z, S, 1);
        for (arma::uword i = 1; i < t.n_elem; ++i)
            if (!(t(i) > t(i - 1)))
                throw std::invalid_argument(
                    col + " takes its " + std::to_string(S) +
                    " knots at quantiles (knottype 1), and its knots " + std::to_string(i) +
                    " and " + std::to_string(i + 1) + " coincide at " + kv::showvalue(t(i)) +
                    ": it has too few distinct values for them; give it fewer knots, or "
                    "equally spaced ones (another knottype)");
    }
}

// Column c of the design by its source (a column of X, a column of Z that
// enters linearly, a column of a spline basis of Z), with what to do about
// it when it depends on the columns before it.
struct source {
    std::string name, advice;
};

// Walks the design in the order X, then one block per column of Z, moving first to the start of
// the next block until c falls inside. A block is 1 column wide up to 4 knots and S - 1 wide
// beyond. With p = 2 and nknots = (3, 6) the blocks of Z start at columns 2 and 3; c = 5 passes
// the linear column (5 >= 3) and lands in the spline, as basis column 5 - 3 + 1 = 3.
source designcolumn(arma::uword c, arma::uword p, const arma::Col<int>& nknots) {
    const std::string xname = kv::argname("X", 2), zname = kv::argname("Z", 3);
    if (c < p) return {"column " + std::to_string(c + 1) + " of " + xname, ""};
    arma::uword first = p;
    // The loop has no bound of its own: c must be below the number of design columns, or nknots is
    // read past its end.
    for (arma::uword j = 0;; ++j) {
        const int S = nknots(j);
        const arma::uword width = S <= 4 ? 1 : static_cast<arma::uword>(S - 1);
        const std::string zcol = "column " + std::to_string(j + 1) + " of " + zname;
        if (c >= first + width) {
            first += width;
            continue;
        }
        if (S <= 4) return {zcol + " (entering linearly)", "; drop it"};
        return {"column " + std::to_string(c - first + 1) + " of the spline basis of " + zcol +
                    " (" + std::to_string(S) + " knots)",
                "; give that column of Z fewer knots, or at most 4 to enter linearly"};
    }
}

// The design B of full column rank for the least-squares start
// (B'B)^-1 B'y (counted as scaledrank counts it), naming the first column
// that depends on the ones before it; b0 and B0 of its k columns, B0
// positive definite.
void checkdesign(const char* who, const arma::mat& B, const arma::mat& X,
                 const arma::Col<int>& nknots, const arma::vec& b0, const arma::mat& B0) {
    const arma::uword k = B.n_cols;
    double tol;
    const arma::uword r = kv::scaledrank(B, tol);
    if (r < k) {
        // Widens the leading block of columns until its rank falls short of its width; c is then
        // the first dependent column. The search stops at c = k - 1 without testing it, since the
        // rank of the whole design is already known to be below k.
        arma::uword c = 0;
        double prefix;
        while (c + 1 < k && kv::scaledrank(B.cols(0, c), prefix) == c + 1) ++c;
        const source col = designcolumn(c, X.n_cols, nknots);
        throw std::invalid_argument(
            std::string(who) + "(): the design of " + kv::argname("X", 2) + " and " +
            kv::argname("Z", 3) +
            " must have linearly independent columns for the least-squares start "
            "(B'B)^-1 B'y: its rank is " + std::to_string(r) + " for " + std::to_string(k) +
            " columns, counting singular values of its columns scaled to unit length below " +
            kv::showvalue(tol) + " of the largest; " + col.name +
            (arma::any(B.col(c) != 0.0) ? " depends on the columns before it" : " is all zero") +
            col.advice);
    }
    if (b0.n_elem != k)
        throw std::invalid_argument(kv::argname(who, "b0", 7) +
                                    " must hold one prior mean per column of the design, " +
                                    std::to_string(k) + ", not " + std::to_string(b0.n_elem));
    kv::checkcovariance(kv::argname(who, "B0", 8), B0, k, "column of the design");
}

// Finite values are checked first because a NaN would slip through a comparison such as z.min() ==
// z.max(). The data checks come before the basis is built and the design checks after it, since
// the number of coefficients is taken from the built design.
adddesign setup(const char* who, const arma::vec& y, const arma::mat& X, const arma::mat& Z,
                const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                const arma::vec& b0, const arma::mat& B0) {
    kv::checkfinite(kv::argname(who, "y", 1), y);
    kv::checkfinite(kv::argname(who, "X", 2), X);
    kv::checkfinite(kv::argname(who, "Z", 3), Z);
    kv::checkfinite(kv::argname(who, "b0", 7), b0);
    kv::checkfinite(kv::argname(who, "B0", 8), B0);
    checkdata(who, y, X, Z, nknots, knottype);
    adddesign d;
    d.B = makebasisdatorig_(X, Z, nknots, knottype);
    checkdesign(who, d.B, X, nknots, b0, B0);
    d.n = static_cast<int>(y.n_elem);
    d.k = static_cast<int>(d.B.n_cols);
    // checkdesign has established that B0 is positive definite, which inv_sympd needs, and that B
    // has full column rank, without which B'B below could not be inverted.
    d.B0inv = arma::inv_sympd(B0);
    d.B0invb0 = d.B0inv * b0;
    d.beta = arma::inv(d.B.t() * d.B) * (d.B.t() * y);
    return d;
}

}  // namespace

vekreg bayesadddpmmuis2ireg_(const arma::vec& y, const arma::mat& X, const arma::mat& Z,
                             const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                             double, const arma::vec& b0, const arma::mat& B0, double kappa,
                             double s2mean, double s2sd, double alphamean, double alphasd, int n0,
                             int m) {
    kv::checknsesweeps("bayesadddpmmuis2ireg_", n0, m);
    kv::checkpositive(kv::argname("bayesadddpmmuis2ireg_", "kappa", 9), kappa);
    kv::checkvarprior({"bayesadddpmmuis2ireg_", "s2mean", "s2sd", 10}, s2mean, s2sd);
    kv::checkalphaprior({"bayesadddpmmuis2ireg_", "alphamean", "alphasd", 12}, alphamean, alphasd);
    const kv::dpprior D = kv::dppriors(s2mean, s2sd, alphamean, alphasd);
    adddesign A = setup("bayesadddpmmuis2ireg_", y, X, Z, nknots, knottype, b0, B0);
    const int n = A.n, k = A.k;
    const arma::mat& B = A.B;
    arma::vec beta = std::move(A.beta);

    // every observation starts with its own pair from the base measure
    const arma::vec s2 = rndig_(n, D.nu0 / 2.0, D.d0 / 2.0);
    // The pair's mean is sqrt(kappa s2) z, a draw from N(0, kappa s2) given its own s2: with kappa
    // = 4, s2 = 0.25 and z = 1.5 it is 1.5. The variances are drawn before z, and swapping the two
    // would change the results for a given seed.
    const arma::vec z = rndn_(n);
    kv::dpchain C(y, B, beta, kappa, D, arma::join_rows(arma::sqrt(kappa * s2) % z, s2));

    arma::mat betad(k, m, arma::fill::zeros), alphad(1, m, arma::fill::zeros);
    const arma::vec none;
    double lnord;
    // Sweeps with negative i are burn-in and are not stored: n0 = 100 and m = 1000 give 1100
    // sweeps, the last 1000 filling columns 0 to 999.
    for (int i = -n0; i < m; ++i) {
        C.step(0, 0.0);
        // The common variance is passed as 1.0 because in this model an observation's variance is
        // part of its pair. The empty vector and the 0 ask for a draw without an ordinate, so
        // lnord is not read.
        beta = kv::betadrawcross(C.Xy, n, C.XX, k, 1.0, A.B0invb0, A.B0inv, none, 0, lnord);
        if (kv::printifblockcloses(n0, i, 500)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printclusters(C.alpha, C.sizes.n_elem);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            alphad(0, i) = C.alpha;
        }
        // The chain must see the new beta before its next step, in burn-in sweeps too, as the
        // errors y - B beta depend on it.
        C.advance(beta);
    }
    const arma::vec betabar = arma::mean(betad, 1);
    const double alphabar = arma::mean(alphad.row(0));

    // joint ordinate of (alpha, beta): a reduced run continuing the chain
    arma::rowvec ordalpha(m, arma::fill::none), ordbeta(m, arma::fill::none);
    for (int j = 0; j < m; ++j) {
        // With the flag 1 the step returns the log ordinate of alpha at alphabar, and the call
        // below writes that of beta at betabar. beta is again taken from that call and handed to
        // advance, so the ordinates are averaged over a chain that keeps moving.
        ordalpha(j) = C.step(1, alphabar);
        beta = kv::betadrawcross(C.Xy, n, C.XX, k, 1.0, A.B0invb0, A.B0inv, betabar, 1, ordbeta(j));
        kv::printreduced("reduced run", j, 500,
                         {{"this is pdfb", ordbeta(j)}, {"this is pdfa", ordalpha(j)}});
        C.advance(beta);
    }
    // The likelihood average gets its own weights lw: w must keep the terms of the joint ordinate
    // until margnse_ reads it below.
    arma::rowvec w, lw;
    const double prioralph = pdfg1_(alphabar, D.a_alpha, D.b_alpha);
    const kv::alphabeta J = kv::alphabetaordinate(ordalpha, ordbeta, prioralph, w);

    kv::printitem("calculating log-likelihood ...");
    const arma::rowvec lik = likdp3muis2i_(y, B * betabar, alphabar, kappa, D.nu0, D.d0, m);
    kv::printsummaries();

    vekreg r;
    r.loglik = pdfavg_(lik, lw);
    r.priorbeta = pdfmvn1_(betabar, b0, A.B0inv);
    r.prioralph = prioralph;
    // Log likelihood plus log priors minus the log posterior ordinate, taken at (alphabar,
    // betabar). With loglik = -120, priorbeta = -8, prioralph = -2 and pdfb = 5 the sum is -135.
    // When J.apart is set, J.rest takes the place of J.pdfb less the prior of alpha, so prioralph
    // must not be added again.
    r.logmarg = J.apart ? kv::exactsum({r.loglik, r.priorbeta, -J.rest})
                        : kv::logmargsum(r.loglik + r.priorbeta + r.prioralph - J.pdfb,
                                         {r.loglik, r.priorbeta, r.prioralph, -J.pdfb});
    // above the bound of the mixture the estimate cannot be right
    r.nse = kv::boundednse(r.logmarg, kv::dplogmargbound(D, n), margnse_(arma::mat(w), 20));
    r.pdfb = ordbeta(m - 1);
    // From here B refers to a moved-from matrix, so the design must not be read through it below
    // this line.
    r.Borig = std::move(A.B);
    r.beta = std::move(betad);
    r.alpha = std::move(alphad);
    return r;
}

vekreg bayesadddpmreg_(const arma::vec& y, const arma::mat& X, const arma::mat& Z,
                       const arma::Col<int>& nknots, const arma::Col<int>& knottype, double nu,
                       const arma::vec& b0, const arma::mat& B0, double s2mean, double s2sd,
                       double alphamean, double alphasd, int n0, int m) {
    kv::checknsesweeps("bayesadddpmreg_", n0, m);
    kv::checkdfpositive("bayesadddpmreg_", nu);
    kv::checkvarprior({"bayesadddpmreg_", "s2mean", "s2sd", 9}, s2mean, s2sd);
    kv::checkalphaprior({"bayesadddpmreg_", "alphamean", "alphasd", 11}, alphamean, alphasd);
    const kv::dpprior D = kv::dppriors(s2mean, s2sd, alphamean, alphasd);
    adddesign A = setup("bayesadddpmreg_", y, X, Z, nknots, knottype, b0, B0);
    const int n = A.n, k = A.k;
    const arma::mat& B = A.B;
    kv::checkobservations("bayesadddpmreg_", n, k);
    arma::vec beta = std::move(A.beta);
    double s2 = kv::startvariance(y - B * beta, B.n_cols);

    kv::scalechain C(y, B, beta, nu, D.a_alpha, D.b_alpha);
    arma::mat betad(k, m, arma::fill::zeros);
    arma::rowvec s2d(m, arma::fill::zeros), alphad(m, arma::fill::zeros),
        nu1d(m, arma::fill::zeros), d1d(m, arma::fill::zeros);
    const arma::vec none;
    double nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        // One sweep: the chain step given s2, then beta given s2, then s2 given the new beta.
        // drawtau2 also fills nu1 and d1, the parameters of that inverse gamma, which are stored
        // because the ordinate of s2 averages over them after the run.
        C.step(s2, 0, 0.0);
        beta = kv::betadrawcross(C.Xy, n, C.XX, k, s2, A.B0invb0, A.B0inv, none, 0, lnord);
        s2 = C.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        if (kv::printifblockcloses(n0, i, 500)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printitem("this is s2");
            kv::printitem(s2);
            kv::printclusters(C.alpha, C.counts.n_elem);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d(i) = s2;
            alphad(i) = C.alpha;
            nu1d(i) = nu1;
            d1d(i) = d1;
        }
        C.advance(beta);
    }
    const arma::vec betabar = arma::mean(betad, 1);
    const double s2bar = arma::mean(s2d), alphabar = arma::mean(alphad);
    // One row per posterior ordinate, s2 first and (alpha, beta) second; margnse_ gets both rows,
    // so the standard error covers both estimates.
    arma::mat O(2, m, arma::fill::none);
    arma::rowvec w;
    // Rao-Blackwellised ordinate of s2 at s2bar
    const double pdfs2 = pdfavg_(pdfig1r_(s2bar, nu1d / 2.0, d1d / 2.0), w);
    O.row(0) = w;

    // joint ordinate of (alpha, beta): a reduced run at s2bar
    arma::rowvec ordalpha(m, arma::fill::none), ordbeta(m, arma::fill::none);
    for (int j = 0; j < m; ++j) {
        // s2 stays at s2bar in the step and in the beta draw, and drawtau2 is not called: this
        // ordinate is conditional on s2bar, and multiplied by the s2 ordinate of the main run it
        // gives the joint posterior ordinate.
        ordalpha(j) = C.step(s2bar, 1, alphabar);
        beta =
            kv::betadrawcross(C.Xy, n, C.XX, k, s2bar, A.B0invb0, A.B0inv, betabar, 1, ordbeta(j));
        kv::printreduced("reduced run", j, 500,
                         {{"this is pdfb", ordbeta(j)}, {"this is pdfa", ordalpha(j)}});
        C.advance(beta);
    }
    const double prioralph = pdfg1_(alphabar, D.a_alpha, D.b_alpha);
    const kv::alphabeta J = kv::alphabetaordinate(ordalpha, ordbeta, prioralph, w);
    O.row(1) = w;

    kv::printitem("calculating log-likelihood ...");
    const arma::rowvec lik = likdp3_(y, B * betabar, s2bar, alphabar, nu, 2500);
    kv::printsummaries();

    vekreg r;
    // w can be overwritten here, since both of its earlier contents were copied into O.
    r.loglik = pdfavg_(lik, w);
    r.priorbeta = pdfmvn1_(betabar, b0, A.B0inv);
    r.priors2 = pdfig1_(s2bar, D.nu0 / 2.0, D.d0 / 2.0);
    r.prioralph = prioralph;
    r.pdfs2 = pdfs2;
    r.logmarg = J.apart ? kv::exactsum({r.loglik, r.priorbeta, r.priors2, -pdfs2, -J.rest})
                        : kv::logmargsum(
                              r.loglik + r.priorbeta + r.priors2 + r.prioralph - (J.pdfb + pdfs2),
                              {r.loglik, r.priorbeta, r.priors2, r.prioralph, -J.pdfb, -pdfs2});
    r.nse = margnse_(O, 20);
    r.pdfb = ordbeta(m - 1);
    r.Borig = std::move(A.B);
    r.beta = std::move(betad);
    r.s2 = std::move(s2d);
    r.alpha = std::move(alphad);
    return r;
}

/*
 * Moves the Dirichlet-process part of a sampler forward one sweep at a time and joins the alpha
 * and beta ordinates of its reduced run. In a sweep the caller runs step, which regroups the
 * observations around the current xb and leaves reweighted cross-products, draws beta from those,
 * then runs advance so that the next step sees the new beta.
 */
#include "semipar/dpchains.h"

#include <cmath>
#include <utility>

#include "distributions/distributions.h"
#include "toolkit/constants.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace kv {

dpprior dppriors(double s2mean, double s2sd, double alphamean, double alphasd) {
    dpprior p;
    p.d0 = paramig_(s2mean, s2sd, p.nu0);
    // The rate comes first because the shape is built from it: mean 10 and sd 5 give rate 10 / 25
    // = 0.4 and shape 10 * 0.4 = 4.
    p.b_alpha = alphamean / (alphasd * alphasd);
    p.a_alpha = alphamean * p.b_alpha;
    return p;
}

alphabeta alphabetaordinate(const arma::rowvec& ordalpha, const arma::rowvec& ordbeta, double prior,
                            arma::rowvec& w) {
    alphabeta J;
    J.apart = !(std::fabs(prior) <= kv::cancelbound) && std::isfinite(prior);
    if (!J.apart) {
        J.pdfb = pdfavg_(ordalpha + ordbeta, w);
        J.rest = J.pdfb - prior;
        return J;
    }
    // With both alpha terms at 1e17 and a beta ordinate of 3, adding first would round the 3 away;
    // subtracting first gives 0 + 3.
    J.rest = pdfavg_((ordalpha - prior) + ordbeta, w);
    J.pdfb = J.rest + prior;
    return J;
}

double dplogmargbound(const dpprior& D, int n) {
    return -0.5 * n * std::log(2.0 * pi * D.d0 / (D.nu0 + n - 1.0));
}

void printclusters(double alpha, arma::uword clusters) {
    printitem("this is alpha");
    printitem(alpha);
    printitem("this is number of clusters");
    printitem(clusters);
    printstars();
}

void printsummaries() {
    printitem("done ");
    printitem("calculating marginal likelihood and various summaries ");
}

// y_ and B_ are kept by reference and must outlive the chain. thetanew copies the member theta,
// since theta_ has been moved from by then.
dpchain::dpchain(const arma::vec& y_, const arma::mat& B_, const arma::vec& beta, double kappa_,
                 const dpprior& D, arma::mat theta_)
    : y(y_), B(B_), kappa(kappa_), nu0(D.nu0), d0(D.d0), a_alpha(D.a_alpha), b_alpha(D.b_alpha),
      alpha(10.0), xb(B_ * beta), theta(std::move(theta_)), thetanew(theta),
      W(y_.n_elem, B_.n_cols + 1) {}

double dpchain::step(int flag, double alphastar) {
    const arma::vec e = sregdpmuis2igen_(y, xb, theta, kappa, nu0, d0, alpha, sizes, labels);
    clusters = regdpmuis2ilamgen_(e, labels, sizes, kappa, nu0, d0, thetanew, sd, w);
    // eta depends on the alpha of the previous step, so it is drawn before alpha is replaced.
    const double eta = rndb_(alpha + 1.0, static_cast<int>(y.n_elem));
    double ord = 0.0;
    alpha = alphadpmgen_(thetanew, clusters, eta, a_alpha, b_alpha, flag, alphastar, ord);
    weightedcross(B, y - thetanew.col(0), w, W, XX, Xy);
    return ord;
}

void dpchain::advance(const arma::vec& beta) {
    xb = B * beta;
    // The swap avoids a copy; thetanew then holds the old pairs, so a second advance without a
    // step in between would bring them back.
    theta.swap(thetanew);
}

scalechain::scalechain(const arma::vec& y_, const arma::mat& X_, const arma::vec& beta,
                       double nu_, double a, double b)
    : tmixture(y_.n_elem, X_.n_cols), y(y_), X(X_), nu(nu_), a_alpha(a), b_alpha(b), alpha(5.0),
      xb(X_ * beta), omega(y_.n_elem, arma::fill::ones) {}

double scalechain::step(double tau2, int flag, double alphastar) {
    e = sregdpgen_(y, xb, tau2, omega, nu, alpha, counts, labels);
    clusters = regdplamgen_(e, tau2, labels, counts, nu, omega, w, v);
    const double eta = udpmgen_(omega, clusters, alpha);
    double ord = 0.0;
    alpha = alphadpmgen_(omega, clusters, eta, a_alpha, b_alpha, flag, alphastar, ord);
    cross(X, y);
    return ord;
}

void scalechain::advance(const arma::vec& beta) { xb = X * beta; }

}  // namespace kv

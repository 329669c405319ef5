/*
 * Computes normal posteriors of regression coefficients and draws from them. Each draw function
 * except the joint one first calls the update function of its data form, which fills the
 * precision, covariance and mean, then draws its normals and last evaluates the ordinate. The
 * joint draw of coefficients and error variance does its own algebra, because the variance has to
 * be drawn before the coefficients that are scaled by it.
 */
#include "updates/betadraws.h"

#include <cmath>

#include "distributions/distributions.h"

namespace {

// B1 = B1inv^-1 by the symmetric positive-definite inverse, b1 = B1 rhs.
void posterior_moments(const arma::mat& B1inv, const arma::vec& rhs, arma::vec& b1, arma::mat& B1) {
    // The inverse throws when it cannot be formed, so nothing is drawn from a failed posterior.
    B1 = arma::inv_sympd(B1inv);
    b1 = B1 * rhs;
}

// b1 + c R'z with z k fresh standard normals.
arma::vec factor_draw(const arma::vec& b1, const arma::mat& R, int k, double c) {
    // R is upper triangular with R'R equal to the unscaled covariance, so c R'z has covariance c^2
    // R'R. With one coefficient of variance 4, R = 2, and z = 0.5 with c = 1 moves the draw 1
    // above b1. k must equal the number of rows of R.
    const arma::vec z = rndn_(k);
    return b1 + c * R.t() * z;
}

// The density takes the precision B1inv, not the covariance B1.
double ordinate(int flag, const arma::vec& betastar, const arma::vec& b1, const arma::mat& B1inv) {
    return flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
}

}  // namespace

arma::mat betaregupdate_(const arma::vec& y, int /*n*/, const arma::mat& X, int /*k*/, double s2,
                         const arma::vec& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                         arma::mat& B1) {
    // s2 is a variance and must be positive; h is the weight of the data against the prior.
    const double h = 1.0 / s2;
    arma::mat B1inv = h * X.t() * X + B0inv;
    posterior_moments(B1inv, h * X.t() * y + B0invb0, b1, B1);
    return B1inv;
}

double betaregupdate_(const arma::vec& y, int /*n*/, const arma::vec& x, int /*k*/, double s2,
                      double B0invb0, double B0inv, double& b1, double& B1) {
    const double h = 1.0 / s2;
    const double xx = arma::as_scalar(x.t() * x);
    const double B1inv = xx * h + B0inv;
    B1 = 1.0 / B1inv;
    // With x = (1, 2), y = (2, 3), s2 = 0.5, B0inv = 2 and B0invb0 = 0, h is 2, B1inv is 5 * 2 + 2
    // = 12, and b1 is 16 / 12, about 1.33.
    b1 = B1 * (h * arma::as_scalar(x.t() * y) + B0invb0);
    return B1inv;
}

arma::mat betaregupdate_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1,
                         const arma::mat& X2, double s2a, double s2b, const arma::vec& B0invb0,
                         const arma::mat& B0inv, arma::vec& b1, arma::mat& B1) {
    // the cross-products of the two samples scaled by their precisions, the
    // same as those of the stacked samples divided by their standard deviations
    const double ha = 1.0 / s2a, hb = 1.0 / s2b;
    arma::mat B1inv = ha * X1.t() * X1 + hb * X2.t() * X2 + B0inv;
    posterior_moments(B1inv, ha * X1.t() * y1 + hb * X2.t() * y2 + B0invb0, b1, B1);
    return B1inv;
}

arma::mat betaregupdate1_(const arma::vec& Xy, int /*n*/, const arma::mat& XX, int /*k*/, double s2,
                          const arma::vec& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                          arma::mat& B1) {
    const double h = 1.0 / s2;
    // No pass over the observations is needed, so a caller can reuse XX and Xy while s2 changes.
    arma::mat B1inv = h * XX + B0inv;
    posterior_moments(B1inv, h * Xy + B0invb0, b1, B1);
    return B1inv;
}

arma::vec betareggen_(const arma::vec& y, int n, const arma::mat& X, int k, double s2,
                      const arma::vec& B0invb0, const arma::mat& B0inv, const arma::vec& betastar,
                      int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord) {
    // This must come first, since the draw and the ordinate both read the b1 and B1inv it writes.
    B1inv = betaregupdate_(y, n, X, k, s2, B0invb0, B0inv, b1, B1);
    arma::vec draw = rndmvn1_(b1, B1inv);
    lnord = ordinate(flag, betastar, b1, B1inv);
    return draw;
}

double betareggen_(const arma::vec& y, int n, const arma::vec& x, int k, double s2, double B0invb0,
                   double B0inv, double betastar, int flag, double& b1, double& B1, double& B1inv,
                   double& lnord) {
    B1inv = betaregupdate_(y, n, x, k, s2, B0invb0, B0inv, b1, B1);
    const double z = rndn_();
    // Unlike the multivariate ordinate, this one is given the variance B1, matching the square
    // root taken in the draw.
    lnord = flag == 1 ? pdfnor1_(betastar, b1, B1) : 0.0;
    return b1 + z * std::sqrt(B1);
}

arma::vec betareggen_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1,
                      const arma::mat& X2, int k, double s2a, double s2b, const arma::vec& B0invb0,
                      const arma::mat& B0inv, const arma::vec& betastar, int flag, arma::vec& b1,
                      arma::mat& B1, arma::mat& B1inv, double& lnord) {
    B1inv = betaregupdate_(y1, y2, X1, X2, s2a, s2b, B0invb0, B0inv, b1, B1);
    arma::vec draw = factor_draw(b1, arma::chol(B1), k, 1.0);
    lnord = ordinate(flag, betastar, b1, B1inv);
    return draw;
}

arma::vec betareggen1_(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                       const arma::vec& B0invb0, const arma::mat& B0inv, const arma::vec& betastar,
                       int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord) {
    B1inv = betaregupdate1_(Xy, n, XX, k, s2, B0invb0, B0inv, b1, B1);
    arma::vec draw = factor_draw(b1, arma::chol(B1), k, 1.0);
    lnord = ordinate(flag, betastar, b1, B1inv);
    return draw;
}

vekreg betas2reggen1_(double yy, const arma::vec& Xy, int n, const arma::mat& XX, int k,
                      const arma::vec& b0, const arma::vec& B0invb0, const arma::mat& B0inv,
                      double nu0, double d0, const arma::vec& betastar, double s2star, int flag) {
    // s2 is absent because the prior covariance is itself proportional to s2; B1 is therefore the
    // coefficient covariance per unit of s2.
    const arma::mat P1 = XX + B0inv;
    const arma::mat B1 = arma::inv(P1);
    const arma::vec b1 = B1 * (Xy + B0invb0);
    const double q0 = arma::as_scalar(b0.t() * B0inv * b0);
    const double q1 = arma::as_scalar(b1.t() * P1 * b1);
    const double shape = (n + nu0) / 2.0;
    // With one coefficient, b0 = 0, B0inv = 1, XX = 3, Xy = 8, yy = 30 and d0 = 2, P1 is 4, b1 is
    // 2 and q1 is 16, so scale is (0 - 16 + 32) / 2 = 8.
    const double scale = ((q0 - q1) + (d0 + yy)) / 2.0;
    // Factoring before the gamma variate means a failure here leaves the random stream where it
    // was.
    const arma::mat R = arma::chol(B1);
    const double s2 = scale / rndg_(shape);
    vekreg out;
    out.betadraw = factor_draw(b1, R, k, std::sqrt(s2));
    out.s2draw = s2;
    if (flag == 1) {
        out.pdfs2star = pdfig1_(s2star, shape, scale);
        // Dividing by s2star, not by the drawn s2, conditions this density on the same point as
        // the one above. P1 = 4 and s2star = 2 give precision 2.
        out.pdfbstar = pdfmvn1_(betastar, b1, P1 / s2star);
    }
    return out;
}

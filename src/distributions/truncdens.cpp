#include "distributions/truncdens.h"

#include <cmath>
#include <limits>

#include "distributions/cdf.h"
#include "distributions/normaldens.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// log(1 - exp(d)) for d <= 0, accurate at both ends.
double log1mexp(double d) {
    return d > -M_LN2 ? std::log(-std::expm1(d)) : std::log1p(-std::exp(d));
}

// log(Phi(hi) - Phi(lo)) from log-scale lower-tail probabilities (NaN for
// lo > hi); an interval centred above 0 is mirrored below it first.
double log_tail_mass(double lo, double hi) {
    if (lo + hi > 0.0) return log_tail_mass(-hi, -lo);
    const double lhi = Rf_pnorm5(hi, 0.0, 1.0, 1, 1), llo = Rf_pnorm5(lo, 0.0, 1.0, 1, 1);
    return lhi + log1mexp(llo - lhi);
}

// log(Fb - Fa) of standardised bounds alpha, beta with Fa = Phi(alpha) and
// Fb = Phi(beta); a difference that rounds to 0 for distinct bounds (both
// in one far tail) is formed on the log scale instead.
double log_mass(double alpha, double beta, double Fa, double Fb) {
    const double mass = Fb - Fa;
    return mass == 0.0 && alpha != beta ? log_tail_mass(alpha, beta) : std::log(mass);
}

// d - log(mass) element by element.
arma::mat truncated(const arma::mat& d, const arma::mat& Alpha, const arma::mat& Beta) {
    const arma::mat Fb = cdfn_(Beta), Fa = cdfn_(Alpha);
    arma::mat out(arma::size(d));
    for (arma::uword i = 0; i < d.n_elem; ++i)
        out(i) = d(i) - log_mass(Alpha(i), Beta(i), Fa(i), Fb(i));
    return out;
}

arma::mat filled(const arma::mat& M, double v) {
    return arma::mat(arma::size(M), arma::fill::value(v));
}

}  // namespace

double pdfnor1ab_(double x, double m, double v, double a, double b) {
    const double sd = std::sqrt(v);
    const double beta = (b - m) / sd, alpha = (a - m) / sd;
    return pdfnor1_(x, m, v) - log_mass(alpha, beta, cdfn_(alpha), cdfn_(beta));
}
arma::mat pdfnor1ab_(arma::mat x, arma::mat m, arma::mat v, arma::mat a, arma::mat b) {
    const arma::mat d = pdfnor1_(x, m, v);
    const arma::mat sd = arma::sqrt(v);
    const arma::mat Beta = (b - m) / sd;
    const arma::mat Alpha = (a - m) / sd;
    return truncated(d, Alpha, Beta);
}
arma::vec pdfnor1ab_(arma::vec x, arma::vec m, arma::vec v, arma::vec a, arma::vec b) {
    return arma::vec(pdfnor1ab_(arma::mat(x), arma::mat(m), arma::mat(v), arma::mat(a),
                                arma::mat(b)));
}

double pdfnor1na_(double x, double m, double v, double b) {
    const double beta = (b - m) / std::sqrt(v);
    return pdfnor1_(x, m, v) - log_mass(-inf, beta, 0.0, cdfn_(beta));
}
arma::mat pdfnor1na_(arma::mat x, arma::mat m, arma::mat v, arma::mat b) {
    const arma::mat d = pdfnor1_(x, m, v);
    const arma::mat Beta = (b - m) / arma::sqrt(v);
    return truncated(d, filled(d, -inf), Beta);
}
arma::vec pdfnor1na_(arma::vec x, arma::vec m, arma::vec v, arma::vec b) {
    return arma::vec(pdfnor1na_(arma::mat(x), arma::mat(m), arma::mat(v), arma::mat(b)));
}

double pdfnor1an_(double x, double m, double v, double a) {
    const double alpha = (a - m) / std::sqrt(v);
    return pdfnor1_(x, m, v) - log_mass(alpha, inf, cdfn_(alpha), 1.0);
}
arma::mat pdfnor1an_(arma::mat x, arma::mat m, arma::mat v, arma::mat a) {
    const arma::mat d = pdfnor1_(x, m, v);
    const arma::mat Alpha = (a - m) / arma::sqrt(v);
    return truncated(d, Alpha, filled(d, inf));
}
arma::vec pdfnor1an_(arma::vec x, arma::vec m, arma::vec v, arma::vec a) {
    return arma::vec(pdfnor1an_(arma::mat(x), arma::mat(m), arma::mat(v), arma::mat(a)));
}

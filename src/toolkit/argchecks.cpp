/*
 * Stops a run on unusable arguments by throwing std::invalid_argument with a message that names
 * the argument and, for most checks, the offending value. Small helpers build the argument names
 * and print values, and the checks put them together. The prior checks first require positive
 * inputs, then derive the distribution's parameters and test those too, because valid inputs can
 * still overflow or underflow. The code keeps no state, and the element loops report only the
 * first offender. Unlike the checks, scaledrank throws nothing of its own and leaves the verdict
 * to its caller.
 */
#include "toolkit/argchecks.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace kv {

namespace {

// Messages count from 1 as R does, so index 0 is shown as 1.
std::string pos1(arma::uword i) { return std::to_string(i + 1); }

void notfinite(const std::string& what, const std::string& where, double v) {
    throw std::invalid_argument(what + " must be finite; " + where + " is " + showvalue(v));
}

}  // namespace

std::string argname(const char* name, int pos) {
    return std::string(name) + " (argument " + std::to_string(pos) + ")";
}

std::string argname(const char* who, const char* name, int pos) {
    // The null test has to come first, as building a std::string from a null pointer is undefined.
    return who ? std::string(who) + "(): " + argname(name, pos) : argname(name, pos);
}

std::string showvalue(double v) {
    // R's NA is itself a NaN with a special payload, so isnan catches both and R_IsNA then tells
    // them apart.
    if (std::isnan(v)) return R_IsNA(v) ? "NA" : "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    std::ostringstream s;
    // Default stream precision is six significant digits: 1234567.8 appears as 1.23457e+06, and
    // 1.0000001 as 1.
    s << v;
    return s.str();
}

std::string shape(arma::uword r, arma::uword c) {
    return std::to_string(r) + " x " + std::to_string(c);
}

void checkfinite(const std::string& what, const arma::vec& x) {
    for (arma::uword i = 0; i < x.n_elem; ++i)
        if (!std::isfinite(x(i))) notfinite(what, "element " + pos1(i), x(i));
}

void checkfinite(const std::string& what, const arma::mat& x) {
    // Goes down each column in turn, so a bad value in row 2, column 1 is reported before one in
    // row 1, column 2.
    for (arma::uword j = 0; j < x.n_cols; ++j)
        for (arma::uword i = 0; i < x.n_rows; ++i)
            if (!std::isfinite(x(i, j)))
                notfinite(what, "row " + pos1(i) + ", column " + pos1(j), x(i, j));
}

void checkfinite(const std::string& what, const arma::field<arma::vec>& x) {
    // An empty entry, or a field without entries, passes; sizes are not checked here.
    for (arma::uword e = 0; e < x.n_elem; ++e)
        for (arma::uword i = 0; i < x(e).n_elem; ++i)
            if (!std::isfinite(x(e)(i)))
                notfinite(what, "entry " + pos1(e) + ", element " + pos1(i), x(e)(i));
}

void checkfinite(const std::string& what, const arma::field<arma::mat>& x) {
    for (arma::uword e = 0; e < x.n_elem; ++e) {
        const arma::mat& a = x(e);
        for (arma::uword j = 0; j < a.n_cols; ++j)
            for (arma::uword i = 0; i < a.n_rows; ++i)
                if (!std::isfinite(a(i, j)))
                    notfinite(what, "entry " + pos1(e) + ", row " + pos1(i) + ", column " + pos1(j),
                              a(i, j));
    }
}

void checkpositive(const std::string& what, double v) {
    if (!(std::isfinite(v) && v > 0.0))
        throw std::invalid_argument(what + " must be finite and > 0, not " + showvalue(v));
}

void checkpositive(const std::string& what, const arma::vec& v) {
    // An empty vector passes, so its length has to be checked separately.
    for (arma::uword i = 0; i < v.n_elem; ++i)
        if (!(std::isfinite(v(i)) && v(i) > 0.0))
            throw std::invalid_argument(what + " must be finite and > 0; element " + pos1(i) +
                                        " is " + showvalue(v(i)));
}

namespace {

// Shape and rate of the gamma distribution with the given mean and sd, as
// the prior conversions form them.
void gammaparameters(double mean, double sd, double& shape, double& rate) {
    // For a mean of 2 and an sd of 4 the rate is 2 / 16 = 0.125 and the shape 0.25; shape / rate
    // gives back 2. A tiny sd such as 1e-200 squares to 0 and makes the rate infinite, which
    // soundgamma then rejects.
    rate = mean / (sd * sd);
    shape = mean * rate;
}

std::string badgamma(double shape, double rate) {
    return "the gamma prior shape mean^2 / sd^2 = " + showvalue(shape) +
           " and rate mean / sd^2 = " + showvalue(rate) + "; both must be finite and > 0";
}

bool soundgamma(double shape, double rate) {
    return std::isfinite(shape) && shape > 0.0 && std::isfinite(rate) && rate > 0.0;
}

}  // namespace

std::string meansd::meanarg() const { return argname(who, mean, pos); }

std::string meansd::sdarg() const { return argname(who, sd, pos + 1); }

// The second name is built without who, so the sampler's name appears once, at the front of the
// message.
std::string meansd::both() const {
    return meanarg() + " and " + argname(sd, pos + 1);
}

void checkgammaprior(const meansd& a, const arma::vec& mean, const arma::vec& sd) {
    checkpositive(a.meanarg(), mean);
    checkpositive(a.sdarg(), sd);
    // Stops at the shorter vector and does not report unequal lengths; callers with one element
    // per block use checkblocklengths for that.
    for (arma::uword i = 0; i < mean.n_elem && i < sd.n_elem; ++i) {
        double shape, rate;
        gammaparameters(mean(i), sd(i), shape, rate);
        if (!soundgamma(shape, rate))
            throw std::invalid_argument(a.both() + ": element " + pos1(i) + " gives " +
                                        badgamma(shape, rate));
    }
}

void checkvarprior(const meansd& a, double mean, double sd) {
    checkpositive(a.meanarg(), mean);
    checkpositive(a.sdarg(), sd);
    // Dividing before squaring keeps extreme but comparable values in range: a mean and sd of
    // 1e200 give r = 1, while mean * mean would overflow.
    const double r = (mean / sd) * (mean / sd);
    // A mean of 2 and an sd of 1 give r = 4, nu = 12 and delta = 20, and delta / (nu - 2) = 2
    // returns the mean. As r is never negative, nu is at least 4 and needs no sign test; delta can
    // underflow to 0, so it does.
    const double nu = 2.0 * (r + 2.0), delta = 2.0 * mean * (r + 1.0);
    if (!(std::isfinite(nu) && std::isfinite(delta) && delta > 0.0))
        throw std::invalid_argument(a.both() + " give the inverse-gamma prior nu = " +
                                    showvalue(nu) + " and delta = " + showvalue(delta) +
                                    "; both must be finite and > 0");
}

void checkalphaprior(const meansd& a, double mean, double sd) {
    checkpositive(a.meanarg(), mean);
    checkpositive(a.sdarg(), sd);
    double shape, rate;
    gammaparameters(mean, sd, shape, rate);
    if (!soundgamma(shape, rate))
        throw std::invalid_argument(a.both() + " give " + badgamma(shape, rate));
    // A mean of 1 with an sd of 4 has shape 0.0625 and is refused; with an sd of 3 the shape is
    // about 0.11 and passes.
    if (shape < 0.1)
        throw std::invalid_argument(a.both() + " give the concentration's gamma prior the "
                                    "shape mean^2 / sd^2 = " + showvalue(shape) +
                                    "; below 0.1 its draws underflow to 0, where the chain "
                                    "stays");
}

void checkbinary(const std::string& what, const arma::vec& y) {
    // NA and NaN compare unequal to both values, so they are refused here without a separate
    // finiteness check.
    for (arma::uword i = 0; i < y.n_elem; ++i)
        if (!(y(i) == 0.0 || y(i) == 1.0))
            throw std::invalid_argument(what + " must hold 0 or 1 only; element " + pos1(i) +
                                        " is " + showvalue(y(i)));
}

void checkrows(const std::string& what, arma::uword rows, arma::uword n) {
    if (rows != n)
        throw std::invalid_argument(what + " must have " + std::to_string(n) +
                                    " rows, one per observation of y; it has " +
                                    std::to_string(rows));
}

void checkhasrows(const std::string& what, arma::uword rows) {
    if (rows == 0) throw std::invalid_argument(what + " has no rows: there are no data to fit");
}

void checksquares(const std::string& what, const arma::vec& y) {
    // Finite elements are not enough: a single 1e200 squares to 1e400, beyond the largest double
    // of about 1.8e308.
    if (std::isfinite(arma::dot(y, y))) return;
    throw std::invalid_argument(what + ": its sum of squares overflows (its largest magnitude is " +
                                showvalue(arma::abs(y).max()) + "); rescale it");
}

void checkcovariance(const std::string& what, const arma::mat& V, arma::uword k,
                     const std::string& per) {
    // Has to precede the factorisation, since symmatl needs a square matrix.
    if (V.n_rows != k || V.n_cols != k)
        throw std::invalid_argument(what + " must be " + shape(k, k) + " (one row and column per " +
                                    per + "); it is " + shape(V.n_rows, V.n_cols));
    arma::mat R;
    // symmatl copies the lower triangle over the upper one, so an asymmetric V is not reported.
    // This form of chol returns false on failure instead of throwing, and the factor R is not used
    // further.
    if (k > 0 && !arma::chol(R, arma::symmatl(V), "lower"))
        throw std::invalid_argument(what + " must be a positive definite covariance matrix; its "
                                           "Cholesky factorisation fails, so it has no inverse "
                                           "to serve as the prior precision");
}

// Scaling makes the count independent of units. Two identical nonzero columns become equal unit
// vectors with singular values sqrt(2) and 0, hence rank 1.
arma::uword scaledrank(const arma::mat& X, double& tol) {
    arma::mat U = X;
    for (arma::uword j = 0; j < U.n_cols; ++j) {
        const double norm = arma::norm(U.col(j));
        if (norm > 0.0) U.col(j) /= norm;
    }
    const arma::vec s = arma::svd(U);
    // For four columns this is sqrt(4 * 2.2e-16), about 3e-8. It is set before the early return,
    // so the caller gets it even when the rank is 0.
    tol = std::sqrt(static_cast<double>(U.n_cols) * arma::datum::eps);
    // Singular values come in descending order, so s(0) is the largest; if it is 0 every column is
    // zero, and an empty X has none at all.
    if (s.n_elem == 0 || !(s(0) > 0.0)) return 0;
    return static_cast<arma::uword>(arma::accu(s > tol * s(0)));
}

namespace {

void checklength(const arma::vec& v, const std::string& what, arma::uword J) {
    if (v.n_elem != J)
        throw std::invalid_argument(what + " must have one element per prior block, " +
                                    std::to_string(J) + " (1 + ncol(W)), not " +
                                    std::to_string(v.n_elem));
}

}  // namespace

void checkblocklengths(const char* who, const arma::vec& lamstmean, const arma::vec& lamstsd,
                       const arma::vec& cvec, arma::uword J, int pos) {
    // The three vectors are taken as consecutive arguments: pos = 9 labels them 9, 10 and 11.
    checklength(lamstmean, argname(who, "lamstmean", pos), J);
    checklength(lamstsd, argname(who, "lamstsd", pos + 1), J);
    checklength(cvec, argname(who, "cvec", pos + 2), J);
}

void checkprobabilities(const std::string& what, const arma::vec& p, arma::uword values) {
    if (p.n_elem != values)
        throw std::invalid_argument(what + " must hold one probability per grid value, " +
                                    std::to_string(values) + ", not " +
                                    std::to_string(p.n_elem));
    // Must come before the sign test, because NaN < 0 is false and would slip through it.
    checkfinite(what, p);
    for (arma::uword i = 0; i < p.n_elem; ++i)
        if (p(i) < 0.0)
            throw std::invalid_argument(what + " must hold probabilities >= 0; element " +
                                        pos1(i) + " is " + showvalue(p(i)));
    // The sum need not be 1: weights 2, 1, 1 pass, while all zeros fail because they cannot be
    // normalised.
    if (!(arma::accu(p) > 0.0))
        throw std::invalid_argument(what + " must hold probabilities of positive sum");
}

}  // namespace kv

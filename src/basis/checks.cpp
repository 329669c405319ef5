#include "basis/checks.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "toolkit/argchecks.h"
#include "toolkit/scalechecks.h"

namespace kv {

namespace {

std::string arg(const additiveinput& a, const char* name, int pos) {
    return argname(a.who, name, pos);
}

void checkknots(const additiveinput& a) {
    const int most = 1000000;
    for (arma::uword j = 0; j < a.W.n_cols && j < a.nknots.n_elem; ++j)
        if (a.nknots(j) > most)
            throw std::invalid_argument(arg(a, "nknots", 4) + " asks for " +
                                        std::to_string(a.nknots(j)) + " knots for covariate " +
                                        std::to_string(j + 1) + "; at most " +
                                        std::to_string(most) + " are allowed");
}

// Column j of W, with S knots requested: a linear column (S <= 4) must not
// be all zero (its prior precision z'z / n is singular); a spline column
// needs a range. Its grid and whether its values determine the spline are
// judged as its basis is built (namedbasis).
void checksmoothcolumn(const additiveinput& a, const arma::vec& z, int S, arma::uword j) {
    const std::string col = arg(a, "W", 3) + " column " + std::to_string(j + 1);
    if (S <= 4) {
        if (!arma::any(z != 0.0))
            throw std::invalid_argument(col + " enters linearly (at most 4 knots) and is all "
                                        "zero: its prior precision z'z / n is singular");
        return;
    }
    if (z.min() == z.max())
        throw std::invalid_argument(col + " is constant (" + showvalue(z(0)) +
                                    "): a spline needs a range; give it at most 4 knots to "
                                    "enter linearly, or drop it");
}

// The linear block's prior precision V0'V0 / n squares the condition of V0:
// its Cholesky factor, whose accuracy does not depend on the units of the
// columns, is reliable only where every singular value of V0 with its
// columns scaled to unit length exceeds sqrt(p eps) times the largest, so
// the rank is counted at that tolerance.
void checklinearrank(const additiveinput& a) {
    const arma::uword p = a.V0.n_cols;
    double tol = 0.0;
    const arma::uword r = scaledrank(a.V0, tol);
    if (r == p) return;
    std::string why = arg(a, "V0", 2) +
                      " must have linearly independent columns (none all zero): its rank is " +
                      std::to_string(r) + " for " + std::to_string(p) + " columns";
    if (arma::rank(a.V0) == p)
        why += ", counting singular values of its columns scaled to unit length below " +
               showvalue(tol) +
               " of the largest, where the linear block's prior precision V0'V0 / n cannot be "
               "factored";
    throw std::invalid_argument(why);
}

}  // namespace

void checkadditiveinput(const additiveinput& a) {
    checkknots(a);
    const arma::uword n = a.y.n_elem, p = a.V0.n_cols, q = a.W.n_cols;
    if (n == 0) throw std::invalid_argument(arg(a, "y", 1) + " has no observations");
    checkfinite(arg(a, "y", 1), a.y);
    // the error variance's draws are of the order of y'y / n, and the
    // summaries square them
    const double meansquare = arma::dot(a.y, a.y) / static_cast<double>(n);
    if (!(meansquare <= 1e150))
        throw std::invalid_argument(arg(a, "y", 1) + ": its mean square y'y / n is " +
                                    showvalue(meansquare) +
                                    ", above 1e150: the error variance's draws are of that "
                                    "order and their squares overflow; rescale y");
    checkrows(arg(a, "V0", 2), a.V0.n_rows, n);
    if (p == 0)
        throw std::invalid_argument(arg(a, "V0", 2) +
                                    " must have at least one column: the linear block");
    checkcolumnscales(arg(a, "V0", 2), a.V0);
    checkrows(arg(a, "W", 3), a.W.n_rows, n);
    checkcolumnscales(arg(a, "W", 3), a.W);
    if (a.nknots.n_elem < q)
        throw std::invalid_argument(arg(a, "nknots", 4) +
                                    " must have one knot count per column of W, " +
                                    std::to_string(q) + ", not " + std::to_string(a.nknots.n_elem));
    if (a.knottype && a.knottype->n_elem < q)
        throw std::invalid_argument(arg(a, "knottype", 5) +
                                    " must have one knot type per column of W, " +
                                    std::to_string(q) + ", not " +
                                    std::to_string(a.knottype->n_elem));
    arma::uword means = p;
    for (arma::uword j = 0; j < q; ++j) means += a.nknots(j) <= 4 ? 1 : 2;
    if (a.pmean.n_elem < means)
        throw std::invalid_argument(
            arg(a, "pmean", a.pmeanpos) + " must hold " + std::to_string(means) +
            " prior means (one per column of V0, one per linear and two per spline column of W), "
            "not " + std::to_string(a.pmean.n_elem));
    checkfinite(arg(a, "pmean", a.pmeanpos), a.pmean);
    for (arma::uword j = 0; j < q; ++j) checksmoothcolumn(a, a.W.col(j), a.nknots(j), j);
    checklinearrank(a);
}

}  // namespace kv

// Closeness of two matrices (vectors, numbers as 1 x 1 matrices) as GoogleTest
// assertions that, on failure, name both expressions, their shapes, how many
// elements lie outside the tolerance and the worst of them: its row and
// column, the two values, their difference and the bound it broke.
//
//   EXPECT_CLOSE(got, want, 1e-10)                  |d| <= 1e-10 * max(1, |got|, |want|)
//   EXPECT_CLOSE(got, want, within::rel(1e-13))     |d| <= 1e-13 * max(|got|, |want|)
//   EXPECT_CLOSE(got, want, within::abs(1e-15))     |d| <= 1e-15
//   EXPECT_CLOSE(got, want, within::ofwant(1e-12))  |d| <= 1e-12 * max(1, |want|)
//   EXPECT_CLOSE(got, want, within::ofmax(1e-12))   |d| <= 1e-12 * (1 + max over all |want|)
//   EXPECT_SAME(got, want)                          got == want element by element
//   EXPECT_IDENTICAL(got, want)                     the same, NaN matching NaN
//
// The shapes must agree. An infinity matches only the same infinity. NaN
// matches nothing, unless the tolerance says .nan_matches(): then NaN
// matches NaN (a NaN that the reference also gives).
#pragma once

#include <gtest/gtest.h>

#include <RcppArmadillo.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace within {

// |got - want| <= max(absolute, relative * scale); the scale is the larger
// magnitude of the two (larger), the wanted magnitude (wanted), or
// 1 + the largest wanted magnitude of the whole matrix (largest).
struct tolerance {
    enum scale { larger, wanted, largest };
    double absolute = 0.0, relative = 0.0;
    scale of = larger;
    bool nans = false;

    tolerance() = default;
    tolerance(double a, double r, scale s) : absolute(a), relative(r), of(s) {}
    // A plain number t: within t absolutely or relatively.
    tolerance(double t) : absolute(t), relative(t) {}  // NOLINT: implicit on purpose

    tolerance nan_matches() const {
        tolerance t = *this;
        t.nans = true;
        return t;
    }
    std::string describe() const {
        std::ostringstream s;
        s << std::setprecision(3);
        if (absolute == 0.0 && relative == 0.0)
            s << "exact equality";
        else if (of == largest)
            s << relative << " * (1 + max |want|)";
        else if (relative == 0.0)
            s << "absolute " << absolute;
        else if (absolute == 0.0)
            s << "relative " << relative;
        else if (of == wanted)
            s << relative << " * max(1, |want|)";
        else
            s << absolute << " absolute or relative";
        if (nans) s << ", NaN matching NaN";
        return s.str();
    }
};

inline tolerance abs(double t) { return {t, 0.0, tolerance::larger}; }
inline tolerance rel(double t) { return {0.0, t, tolerance::larger}; }
inline tolerance ofwant(double t) { return {t, t, tolerance::wanted}; }
inline tolerance ofmax(double t) { return {0.0, t, tolerance::largest}; }
inline tolerance exact() { return abs(0.0); }

}  // namespace within

namespace kvtest {

namespace detail {

inline std::string number(double x) {
    std::ostringstream s;
    s << std::setprecision(17) << x;
    return s.str();
}

inline std::string shape(const arma::mat& a) {
    return std::to_string(a.n_rows) + " x " + std::to_string(a.n_cols);
}

// A column on one line, a matrix row by row.
inline void print(std::ostream& s, const char* label, const arma::mat& a) {
    s << "\n  " << label << ":";
    if (a.n_cols == 1) {
        for (const double x : a) s << ' ' << number(x);
        return;
    }
    for (arma::uword i = 0; i < a.n_rows; ++i) {
        s << "\n   ";
        for (arma::uword j = 0; j < a.n_cols; ++j) s << ' ' << number(a(i, j));
    }
}

}  // namespace detail

// Success when got and want have one shape and every element agrees within t.
inline ::testing::AssertionResult agree(const arma::mat& got, const arma::mat& want,
                                        const within::tolerance& t, const char* gotexpr = "got",
                                        const char* wantexpr = "want") {
    if (arma::size(got) != arma::size(want))
        return ::testing::AssertionFailure()
               << "shapes differ: " << gotexpr << " is " << detail::shape(got) << ", " << wantexpr
               << " is " << detail::shape(want);
    double top = 0.0;
    if (t.of == within::tolerance::largest)
        for (const double w : want) top = std::max(top, std::abs(w));
    arma::uword outside = 0, worst = 0;
    double worstratio = -1.0, worstbound = 0.0;
    for (arma::uword i = 0; i < got.n_elem; ++i) {
        const double g = got(i), w = want(i);
        double bound = 0.0, ratio;
        if (std::isnan(g) || std::isnan(w)) {
            if (t.nans && std::isnan(g) && std::isnan(w)) continue;
            ratio = std::numeric_limits<double>::infinity();
        } else if (g == w) {
            continue;
        } else if (std::isinf(g) || std::isinf(w)) {
            ratio = std::numeric_limits<double>::infinity();
        } else {
            const double d = std::abs(g - w);
            const double scale = t.of == within::tolerance::larger   ? std::max(std::abs(g), std::abs(w))
                                 : t.of == within::tolerance::wanted ? std::abs(w)
                                                                     : 1.0 + top;
            bound = std::max(t.absolute, t.relative * scale);
            if (d <= bound) continue;
            ratio = bound > 0.0 ? d / bound : std::numeric_limits<double>::infinity();
        }
        ++outside;
        if (ratio > worstratio) {
            worstratio = ratio;
            worst = i;
            worstbound = bound;
        }
    }
    if (outside == 0) return ::testing::AssertionSuccess();
    const arma::uword r = worst % got.n_rows, c = worst / got.n_rows;
    const double g = got(worst), w = want(worst);
    std::ostringstream s;
    s << gotexpr << " and " << wantexpr << " (" << detail::shape(got) << ") differ in " << outside
      << " of " << got.n_elem << " elements beyond " << t.describe() << "; worst at (" << r << ", "
      << c << "): got " << detail::number(g) << ", want " << detail::number(w);
    if (std::isfinite(g) && std::isfinite(w))
        s << ", |got - want| = " << detail::number(std::abs(g - w)) << " > bound "
          << detail::number(worstbound);
    if (got.n_elem <= 24) {
        detail::print(s, "got", got);
        detail::print(s, "want", want);
    }
    return ::testing::AssertionFailure() << s.str();
}

// Any Armadillo matrix, vector or expression, of any element type, as a
// matrix of doubles.
template <class T>
arma::mat asmat(const T& x) {
    return arma::conv_to<arma::mat>::from(x);
}
inline arma::mat asmat(double x) { return arma::mat(1, 1, arma::fill::value(x)); }

template <class A, class B>
::testing::AssertionResult closeformat(const char* gotexpr, const char* wantexpr, const char*,
                                       const A& got, const B& want, const within::tolerance& t) {
    return agree(asmat(got), asmat(want), t, gotexpr, wantexpr);
}

template <class A, class B>
::testing::AssertionResult identicalformat(const char* gotexpr, const char* wantexpr, const A& got,
                                           const B& want) {
    return agree(asmat(got), asmat(want), within::exact().nan_matches(), gotexpr, wantexpr);
}

template <class A, class B>
::testing::AssertionResult sameformat(const char* gotexpr, const char* wantexpr, const A& got,
                                      const B& want) {
    return agree(asmat(got), asmat(want), within::exact(), gotexpr, wantexpr);
}

}  // namespace kvtest

#define EXPECT_CLOSE(got, want, tol) EXPECT_PRED_FORMAT3(::kvtest::closeformat, got, want, tol)
#define EXPECT_SAME(got, want) EXPECT_PRED_FORMAT2(::kvtest::sameformat, got, want)
#define EXPECT_IDENTICAL(got, want) EXPECT_PRED_FORMAT2(::kvtest::identicalformat, got, want)

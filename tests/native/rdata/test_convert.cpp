/*
 * Checks the conversion of R values to C++ scalars, strings and Armadillo vectors and matrices,
 * with R's own as.double and as.integer as the reference. Valid inputs are covered first by
 * storage type and shape, then the exact messages for wrong types, lengths and dimensions. Test
 * inputs are written as R code, so the same text can both create an object and later verify it.
 */
#include <gtest/gtest.h>

#include <string>

#include "close.h"
#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"

namespace {

// Kept as code rather than objects because each expression is evaluated twice, once to create x
// and once to compare x with a fresh copy after the conversions.
const char* numeric_inputs[] = {
    "c(TRUE, NA, FALSE)", "c(3L, NA, -7L)", "c(1.5, -2.9, NA, NaN, Inf, 3e10)",
    "complex(real = c(1.5, -2), imaginary = c(3, 4))", "as.raw(c(0, 7, 255))",
    "matrix(1:6 + 0.5, 3, 2)", "numeric(0)",
};

}  // namespace

TEST(Convert, VectorsMatchRCoercion) {
    for (const char* expr : numeric_inputs) {
        SCOPED_TRACE(expr);
        rtest::eval(std::string("x <- ") + expr);
        SEXP x = rtest::eval("x");
        // The warnings are expected: R gives one when a complex value loses its imaginary part.
        arma::vec d = rtest::vec("suppressWarnings(as.double(x))");
        EXPECT_IDENTICAL(rtoa_(x), d);
        EXPECT_IDENTICAL(rtoaclone_(x), d);
        EXPECT_IDENTICAL(arma::vec(rtorowa_(x).t()), d);
        EXPECT_IDENTICAL(arma::vec(rtorowaclone_(x).t()), d);
        // as.integer truncates toward zero, so -2.9 becomes -2, and it turns NaN, Inf and 3e10
        // into NA. The outer as.double then carries that NA over as a double.
        arma::vec i = rtest::vec("as.double(suppressWarnings(as.integer(x)))");
        arma::Col<int> ai = rtoai_(x);
        arma::vec aid(ai.n_elem);
        // In C++ NA_INTEGER is an ordinary int, the smallest one. A plain conversion would give
        // -2147483648.0 instead of a missing value, so it is mapped by hand.
        for (arma::uword k = 0; k < ai.n_elem; ++k)
            aid(k) = ai(k) == NA_INTEGER ? NA_REAL : ai(k);
        EXPECT_IDENTICAL(aid, i);
        EXPECT_SAME(rtoaiclone_(x), ai);
        arma::Col<unsigned int> u = rtoauclone_(x);
        // Negative values become 0 instead of wrapping to huge unsigned numbers. NA_INTEGER is
        // negative too, so missing values also end as 0.
        for (arma::uword k = 0; k < u.n_elem; ++k)
            EXPECT_EQ(u(k), ai(k) < 0 ? 0u : static_cast<unsigned>(ai(k)));
        // the R object is untouched
        EXPECT_TRUE(rtest::num(std::string("identical(x, ") + expr + ")") == 1);
    }
    arma::Col<unsigned int> u = rtoauclone_(rtest::eval("c(-3, 0, 7.9)"));
    EXPECT_SAME(u, (arma::Col<unsigned int>{0, 0, 7}));
}

TEST(Convert, MatricesKeepShapeAndStorageOrder) {
    // Double, logical and integer storage, and a matrix without rows that must still report 3
    // columns.
    const char* mats[] = {"matrix(c(1.5, 2, 3, 4, 5, 6), 3, 2)", "matrix(c(TRUE, FALSE), 1, 2)",
                          "matrix(1:6, 2, 3)", "matrix(numeric(0), 0, 3)"};
    for (const char* expr : mats) {
        SCOPED_TRACE(expr);
        rtest::eval(std::string("x <- ") + expr);
        SEXP x = rtest::eval("x");
        arma::mat want = rtest::mat("matrix(as.double(x), nrow(x), ncol(x))");
        arma::mat A = rtoA_(x);
        // The shape needs its own checks because vectorise drops it: a 0 x 3 and a 0 x 0 matrix
        // would compare equal.
        EXPECT_EQ(A.n_rows, want.n_rows);
        EXPECT_EQ(A.n_cols, want.n_cols);
        EXPECT_IDENTICAL(arma::vectorise(A), arma::vectorise(want));
        EXPECT_IDENTICAL(arma::vectorise(rtoAclone_(x)), arma::vectorise(want));
        arma::Mat<int> Ai = rtoAi_(x);
        EXPECT_EQ(Ai.n_rows, want.n_rows);
        EXPECT_SAME(arma::vectorise(rtoAiclone_(x)), arma::vectorise(Ai));
    }
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(rtoAi_(rtest::eval("matrix(c(2.9, -2.9), 1, 2)"))(0, 1), -2);
}

TEST(Convert, ScalarsTakeElementZero) {
    EXPECT_EQ(rtoint_(rtest::eval("2.9")), 2);
    EXPECT_EQ(rtoint_(rtest::eval("-2.9")), -2);
    EXPECT_EQ(rtoint_(rtest::eval("NA")), NA_INTEGER);
    EXPECT_EQ(rtoint_(rtest::eval("NaN")), NA_INTEGER);
    // 3e9 exceeds the largest int, 2147483647, and becomes NA like NaN and -Inf. The limit itself
    // still converts, as checked below.
    EXPECT_EQ(rtoint_(rtest::eval("3e9")), NA_INTEGER);
    EXPECT_EQ(rtoint_(rtest::eval("-Inf")), NA_INTEGER);
    // Extra elements are ignored without an error; just a vector of length zero is refused.
    EXPECT_EQ(rtoint_(rtest::eval("c(5, 7)")), 5);
    EXPECT_EQ(rtoint_(rtest::eval("2147483647")), 2147483647);
    EXPECT_EQ(rtointclone_(rtest::eval("TRUE")), 1);
    EXPECT_EQ(rtodouble_(rtest::eval("TRUE")), 1.0);
    EXPECT_EQ(rtodouble_(rtest::eval("c(2.5, 9)")), 2.5);
    EXPECT_EQ(rtodouble_(rtest::eval("7L")), 7.0);
    // an empty vector has no element 0
    for (const char* e : {"numeric(0)", "integer(0)", "logical(0)"}) {
        SEXP x = rtest::eval(e);
        EXPECT_ERROR(rtodouble_(x), std::exception, "Expecting a single value: [extent=0].");
        EXPECT_ERROR(rtoint_(x), std::exception, "Expecting a single value: [extent=0].");
        EXPECT_ERROR(rtointclone_(x), std::exception, "Expecting a single value: [extent=0].");
    }
}

TEST(Convert, TypeAndShapeErrors) {
    struct Case { const char* expr; const char* type; };
    // The second member is the type name R reports, which the message repeats: quote(x) is a
    // "symbol".
    for (const Case& c : {Case{"c('a', 'b')", "character"}, Case{"list(1)", "list"},
                          Case{"NULL", "NULL"}, Case{"quote(x)", "symbol"}}) {
        SCOPED_TRACE(c.expr);
        SEXP x = rtest::eval(c.expr);
        const std::string d = std::string("Not compatible with requested type: [type=") +
                              c.type + "; target=double].";
        const std::string i = std::string("Not compatible with requested type: [type=") +
                              c.type + "; target=integer].";
        EXPECT_ERROR(rtoa_(x), std::exception, d);
        EXPECT_ERROR(rtorowaclone_(x), std::exception, d);
        EXPECT_ERROR(rtodouble_(x), std::exception, d);
        // The scalar reader names double as its target although it returns an int, while the
        // integer vector and matrix readers below name integer.
        EXPECT_ERROR(rtoint_(x), std::exception, d);
        EXPECT_ERROR(rtoA_(x), std::exception, d);
        EXPECT_ERROR(rtoai_(x), std::exception, i);
        EXPECT_ERROR(rtoauclone_(x), std::exception, i);
        EXPECT_ERROR(rtoAiclone_(x), std::exception, i);
    }
    // the type test comes before the matrix test
    EXPECT_ERROR(rtoA_(rtest::eval("matrix(letters[1:4], 2)")), std::exception,
                 "Not compatible with requested type: [type=character; target=double].");
    // A plain vector has no dimensions and the array has three; a matrix needs exactly two.
    for (const char* e : {"1:6", "array(1:8, c(2, 2, 2))"}) {
        EXPECT_ERROR(rtoA_(rtest::eval(e)), std::exception, "Not a matrix.");
        EXPECT_ERROR(rtoAi_(rtest::eval(e)), std::exception, "Not a matrix.");
    }
}

TEST(Convert, Strings) {
    EXPECT_EQ(rtostring_(rtest::eval("'gaussian'")), "gaussian");
    // A missing string arrives as the two letters NA, so the caller can't tell it from a real
    // "NA".
    EXPECT_EQ(rtostring_(rtest::eval("NA_character_")), "NA");
    // STRING_ELT yields a single string element, not a character vector, and this form is accepted
    // as well.
    EXPECT_EQ(rtostring_(STRING_ELT(rtest::eval("c('t', 'u')"), 1)), "u");
    EXPECT_ERROR(rtostring_(rtest::eval("c('a', 'b')")), std::exception,
                 "Expecting a single string value: [type=character; extent=2].");
    // Numbers are not turned into text; the type must already be character.
    EXPECT_ERROR(rtostring_(rtest::eval("1")), std::exception,
                 "Expecting a single string value: [type=double; extent=1].");
    EXPECT_ERROR(rtostring_(rtest::eval("character(0)")), std::exception,
                 "Expecting a single string value: [type=character; extent=0].");
}

/*
 * Checks the conversion between R lists and Armadillo fields in both directions. Readers are
 * compared with values built by hand or in R, and writers by handing their result to R's
 * identical, which also looks at storage type, dimensions and names. Column fields map to lists
 * element by element, and 2 x 2 fields are read and written column by column. Round trips join the
 * two directions, and the remaining cases fix what happens for wrong lengths, shapes, types and
 * names.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"


namespace {

// identical(got, <R code>) in R.
bool identical_to(SEXP got, const std::string& code) {
    // The object is bound to the R variable got, which the next call overwrites, so that the
    // comparison can be written as R code.
    rtest::assign("got", got);
    return rtest::num("as.numeric(identical(got, " + code + "))") == 1.0;
}

// Evaluates in the shared session, so variables such as B, V and A defined earlier in a test can
// be used in the code.
SEXP r(const std::string& code) { return rtest::eval(code); }

using ufield = arma::field<arma::Col<unsigned int>>;

// Gives a field's shape as a SizeMat, so rows and columns can be compared with arma::size in one
// assertion.
template <class T>
arma::SizeMat dims(const arma::field<T>& F) {
    return arma::size(F.n_rows, F.n_cols);
}

// A 2 x 2 field of n x 1 cells; cell (r, c) holds 10 (r + 2 c) + 1 ... + n.
template <class T>
arma::field<T> cells(arma::uword n) {
    arma::field<T> F(2, 2);
    // The single index runs down the columns, i = r + 2 c. With n = 2, cell (1, 0) holds 11, 12
    // and cell (0, 1) holds 21, 22.
    for (arma::uword i = 0; i < 4; ++i)
        F(i) = arma::regspace<T>(10 * i + 1, 10 * i + n);
    return F;
}

}  // namespace

TEST(Lists, StackingAndBlockDiagonalReaders) {
    EXPECT_SAME(rbindfromvectorlist_(r("list(c(1, 2), 3)")), (arma::vec{1, 2, 3}));
    // any numeric element, matrices by all their elements
    EXPECT_SAME(rbindfromvectorlist_(r("list(matrix(1:4, 2), TRUE, c(-1e6, 2.5))")),
                (arma::vec{1, 2, 3, 4, 1, -1e6, 2.5}));
    // The empty result is a column vector, hence 0 x 1 and not 0 x 0.
    EXPECT_EQ(arma::size(rbindfromvectorlist_(r("list()"))), arma::size(0, 1));

    // The blocks are 2 x 2, 1 x 1, 2 x 3 and 3 x 1, so the result is 8 x 7. Blocks that aren't
    // square show whether row and column offsets advance separately.
    rtest::eval(
        "B <- list(matrix(c(1, 2, 3, 4), 2), matrix(5), matrix(c(-1e5, 0.5, 7, 8, 9, 1e-8), 2),"
        "          matrix(1:3, 3))");
    EXPECT_SAME(blockdiagfromlist_(r("B")), rtest::mat("as.matrix(Matrix::bdiag(B))"));
    const arma::mat D = blockdiagfromlist_(r("B[1:2]"));
    // The second block starts after 2 rows and 2 columns, which puts the 5 at (2, 2) with zeros
    // elsewhere in its row and column.
    EXPECT_SAME(D, (arma::mat{{1, 3, 0}, {2, 4, 0}, {0, 0, 5}}));
    EXPECT_SAME(blockdiagfromlist_(r("B[3]")), rtest::mat("B[[3]]"));
    EXPECT_EQ(arma::size(blockdiagfromlist_(r("list()"))), arma::size(0, 0));
    // a numeric vector is read as the list of its numbers, which are no matrices
    EXPECT_ERROR(blockdiagfromlist_(r("c(1, 2)")), std::exception, "Not a matrix.");
    // A block with columns but no rows is refused; it doesn't add two zero columns.
    EXPECT_ERROR(blockdiagfromlist_(r("list(matrix(0, 0, 2), diag(2))")), std::exception,
                 "Mat::submat(): indices out of bounds or incorrectly used");
    EXPECT_ERROR(rbindfromvectorlist_(r("list(1, 'a')")), std::exception,
                 "Not compatible with requested type: [type=character; target=double].");
}

TEST(Lists, ColumnFieldReaders) {
    rtest::eval("V <- list(c(1, 2), 3:5, c(-2e7, 0.25)); A <- list(diag(2), matrix(1:6, 3))");
    const arma::field<arma::vec> F = fieldfromvectorlist_(r("V"));
    ASSERT_EQ(dims(F), arma::size(3, 1));
    for (arma::uword i = 0; i < 3; ++i)
        EXPECT_SAME(F(i, 0), rtest::vec("V[[" + std::to_string(i + 1) + "]]")) << i;
    // Both matrix list readers must give the same 2 x 1 field.
    for (const auto& G : {fieldfrommatlist_(r("A")), makematfieldfromlist_(r("A"))}) {
        ASSERT_EQ(dims(G), arma::size(2, 1));
        EXPECT_SAME(G(0, 0), arma::eye(2, 2));
        EXPECT_SAME(G(1, 0), rtest::mat("A[[2]]"));
    }
    EXPECT_EQ(fieldfromvectorlist_(r("list()")).n_elem, 0u);
    EXPECT_EQ(fieldfrommatlist_(r("list()")).n_elem, 0u);
    EXPECT_ERROR(fieldfrommatlist_(r("list(diag(2), 1:3)")), std::exception, "Not a matrix.");
    // An object of this S4 class has no conversion to a list, so R's as.list fails and the readers
    // must report that as a C++ exception.
    rtest::eval("setClass('nolist', representation(a = 'numeric'))");
    const std::string no_list = "Could not convert using R function: as.list.";
    EXPECT_ERROR(fieldfromvectorlist_(r("new('nolist', a = 1)")), std::exception, no_list);
    EXPECT_ERROR(field2by2fromdoublelist_(r("new('nolist', a = 1)")), std::exception, no_list);
    EXPECT_ERROR(blockdiagfromlist_(r("new('nolist', a = 1)")), std::exception, no_list);
}

TEST(Lists, TwoByTwoReadersFillColumnByColumn) {
    // A list of mixed number types, a plain numeric vector and a list with a fifth element must
    // all give the same field; the 99 is ignored.
    for (const char* code : {"list(1, 2L, TRUE, 4)", "c(1, 2, 1, 4)", "list(1, 2, 1, 4, 99)"}) {
        SCOPED_TRACE(code);
        const arma::field<double> F = field2by2fromdoublelist_(r(code));
        ASSERT_EQ(dims(F), arma::size(2, 2));
        EXPECT_EQ(F(0, 0), 1.0);
        // The second element goes below the first, not beside it.
        EXPECT_EQ(F(1, 0), 2.0);
        EXPECT_EQ(F(0, 1), 1.0);
        EXPECT_EQ(F(1, 1), 4.0);
    }
    // lengths other than four, as far as the list holds the cells
    const struct {
        int m;
        arma::uword k;
    } lengths[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}};
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.m);
        // Element i is a 1 x 2 matrix filled with i. The matrix reader keeps that shape, while the
        // vector reader turns it into a column of two values.
        const std::string L = "lapply(seq_len(" + std::to_string(c.m) + "), function(i) matrix(i, 1, 2))";
        const arma::field<arma::mat> M = field2by2frommatlist_(r(L));
        const arma::field<arma::vec> V = field2by2fromvectorlist_(r(L));
        ASSERT_EQ(dims(M), arma::size(c.k, c.k));
        ASSERT_EQ(dims(V), arma::size(c.k, c.k));
        for (arma::uword i = 0; i < M.n_elem; ++i) {
            EXPECT_SAME(M(i), arma::mat(1, 2, arma::fill::value(i + 1.0)));
            EXPECT_SAME(V(i), arma::vec(2, arma::fill::value(i + 1.0)));
        }
    }
    // six elements or more would ask for a 3 x 3 field (or larger)
    for (int m : {6, 7, 8, 9}) {
        SCOPED_TRACE(m);
        const std::string L = "as.list(seq_len(" + std::to_string(m) + "))";
        // From six elements on, the k x k field needs more cells than the list has: 6 would have
        // to fill 3 x 3 = 9 cells, and 9 would have to fill 4 x 4 = 16.
        const std::string k = std::to_string(m / 2);
        const std::string tail = ": a list of " + std::to_string(m) + " elements cannot fill a " +
                                 k + " x " + k + " field; give a list of 4";
        EXPECT_ERROR(field2by2fromdoublelist_(r(L)), std::exception, "field2by2fromdoublelist_()" + tail);
        EXPECT_ERROR(field2by2fromvectorlist_(r(L)), std::exception, "field2by2fromvectorlist_()" + tail);
        EXPECT_THROW(field2by2frommatlist_(r(L)), std::invalid_argument);
    }
    EXPECT_ERROR(field2by2fromdoublelist_(r("list(1, 2, 'a', 4)")), std::exception,
                 "Not compatible with requested type: [type=character; target=double].");
    // An empty element can't supply the single number its cell needs.
    EXPECT_THROW(field2by2fromdoublelist_(r("list(1, 2, numeric(0), 4)")), std::exception);
}

TEST(Lists, ColumnFieldWritersMatchListsBuiltInR) {
    arma::field<arma::vec> V(3, 1);
    V(0) = {1.5, 2}, V(1) = {-3e8}, V(2) = arma::vec();
    // Column vectors reach R as matrices with one column, the empty one as 0 x 1. Plain vectors in
    // the expected list would not be identical.
    const std::string vr =
        "list(matrix(c(1.5, 2), ncol = 1), matrix(-3e8, ncol = 1), matrix(numeric(0), ncol = 1))";
    EXPECT_TRUE(identical_to(makelistfromvecfield_(V), vr));
    EXPECT_TRUE(identical_to(makelistfromvecfield_(V, r("c('a', 'b', 'c')")),
                             "setNames(" + vr + ", c('a', 'b', 'c'))"));
    // Generated names count from 0, unlike R's own positions.
    EXPECT_TRUE(identical_to(makelistfromvecfieldwithnames_(V, "beta"),
                             "setNames(" + vr + ", c('beta0', 'beta1', 'beta2'))"));

    arma::field<arma::mat> M(2, 1);
    // Armadillo's braces list rows while R's matrix() fills columns, so 1, 2, 3 / 4, 5, 6 is
    // written 1, 4, 2, 5, 3, 6 in R. The empty matrix must keep its 2 columns.
    M(0) = arma::mat{{1, 2, 3}, {4, 5, 6}}, M(1) = arma::mat(0, 2);
    const std::string mr = "list(matrix(c(1, 4, 2, 5, 3, 6), 2), matrix(numeric(0), 0, 2))";
    EXPECT_TRUE(identical_to(makelistfrommatfield_(M), mr));
    EXPECT_TRUE(identical_to(makelistfrommatfield_(M, r("c('x', 'y')")),
                             "setNames(" + mr + ", c('x', 'y'))"));
    EXPECT_TRUE(identical_to(makelistfrommatfieldwithnames_(M, "B"),
                             "setNames(" + mr + ", c('B0', 'B1'))"));

    arma::field<arma::Col<int>> I(2, 1);
    // Integers must stay integers in R, hence the L suffixes, and NA_INTEGER must arrive as R's
    // NA.
    I(0) = {1, -2}, I(1) = {NA_INTEGER};
    const std::string ir = "list(matrix(c(1L, -2L), ncol = 1), matrix(NA_integer_, ncol = 1))";
    EXPECT_TRUE(identical_to(makelistfromivecfield_(I), ir));
    EXPECT_TRUE(identical_to(makelistfromivecfield_(I, r("c('p', 'q')")),
                             "setNames(" + ir + ", c('p', 'q'))"));

    // unsigned positions become R's 1-based positions, as doubles
    ufield U(2, 1);
    // 4294967295 is the largest 32-bit unsigned value. Adding 1 before the conversion to double
    // would wrap to 0; adding it afterwards gives 4294967296.
    U(0) = {0, 4}, U(1) = {4294967295u};
    EXPECT_TRUE(identical_to(makelistfromuvecfield_(U),
                             "list(matrix(c(1, 5), ncol = 1), matrix(4294967296, ncol = 1))"));
    // The row field writer runs along row 0 and, unlike the column writer above, adds no 1:
    // positions 0 and 4 stay as they are.
    ufield Row(1, 3);
    Row(0, 0) = {0, 4}, Row(0, 1) = {7}, Row(0, 2) = arma::Col<unsigned int>();
    EXPECT_TRUE(identical_to(listfromuvecrowfield_(Row),
                             "list(matrix(c(0, 4), ncol = 1), matrix(7, ncol = 1),"
                             "     matrix(numeric(0), ncol = 1))"));
    // only column 0 (row 0) is read
    arma::field<arma::vec> W(2, 3);
    W(0, 0) = {1}, W(1, 0) = {2};
    EXPECT_TRUE(identical_to(makelistfromvecfield_(W), "list(matrix(1), matrix(2))"));
    EXPECT_TRUE(identical_to(makelistfromvecfield_(arma::field<arma::vec>()), "list()"));
    // Even an empty list gets a names attribute, and identical tells it from a plain list().
    EXPECT_TRUE(identical_to(makelistfrommatfieldwithnames_(arma::field<arma::mat>(), "B"),
                             "setNames(list(), character(0))"));
}

TEST(Lists, TwoByTwoWritersAndRoundTrips) {
    const auto V = cells<arma::vec>(2);
    const std::string vr =
        "list(matrix(c(1, 2), ncol = 1), matrix(c(11, 12), ncol = 1),"
        "     matrix(c(21, 22), ncol = 1), matrix(c(31, 32), ncol = 1))";
    EXPECT_TRUE(identical_to(listfrom22colvecfield_(V), vr));
    // The suffix is the row digit followed by the column digit, and the names follow storage
    // order, so b10 comes before b01.
    EXPECT_TRUE(identical_to(listfrom22colvecfieldwithnames_(V, "b"),
                             "setNames(" + vr + ", c('b00', 'b10', 'b01', 'b11'))"));
    EXPECT_TRUE(identical_to(listfrom22colvecfieldwithnames_(V, ""),
                             "setNames(" + vr + ", c('00', '10', '01', '11'))"));
    const auto U = cells<arma::Col<unsigned int>>(2);
    EXPECT_TRUE(identical_to(listfrom22uvecfield_(U), vr));  // values unchanged, as doubles
    EXPECT_TRUE(identical_to(listfrom22uvecfieldwithnames_(U, "n"),
                             "setNames(" + vr + ", c('n00', 'n10', 'n01', 'n11'))"));

    arma::field<arma::mat> M(2, 2);
    // The cells have 1 to 4 rows, so two cells in the wrong order would differ in shape as well as
    // in value.
    for (arma::uword i = 0; i < 4; ++i) M(i) = arma::mat(i + 1, 2, arma::fill::value(1e6 * i - 3));
    const std::string mr = "lapply(0:3, function(i) matrix(1e6 * i - 3, i + 1, 2))";
    EXPECT_TRUE(identical_to(listfrom22matfield_(M), mr));
    EXPECT_TRUE(identical_to(listfrom22matfieldwithnames_(M, "X"),
                             "setNames(" + mr + ", c('X00', 'X10', 'X01', 'X11'))"));

    // writer then reader gives the field back
    const arma::field<arma::mat> M2 = field2by2frommatlist_(listfrom22matfieldwithnames_(M, "X"));
    const arma::field<arma::vec> V2 = field2by2fromvectorlist_(listfrom22colvecfield_(V));
    ASSERT_EQ(dims(M2), arma::size(2, 2));
    ASSERT_EQ(dims(V2), arma::size(2, 2));
    for (arma::uword i = 0; i < 4; ++i) {
        EXPECT_SAME(M2(i), M(i)) << i;
        EXPECT_SAME(V2(i), V(i)) << i;
    }
    // One column of the 2 x 2 field goes through the column writers and comes back as a 2 x 1
    // field.
    const auto F = fieldfrommatlist_(makelistfrommatfieldwithnames_(M.col(0), "B"));
    ASSERT_EQ(dims(F), arma::size(2, 1));
    EXPECT_SAME(F(1, 0), M(1, 0));
    // Column 1 starts with cell (0, 1), which must come back as the first element.
    const auto G = fieldfromvectorlist_(makelistfromvecfield_(V.col(1)));
    EXPECT_SAME(G(0, 0), V(0, 1));
}

TEST(Lists, WriterSizeErrors) {
    // Shapes that are too small, too large, empty or wrong in one dimension alone; each must be
    // refused, whether or not the field has at least four cells.
    for (const arma::SizeMat s : {arma::size(3, 2), arma::size(2, 3), arma::size(1, 1),
                                  arma::size(2, 1), arma::size(0, 0), arma::size(3, 3)}) {
        const std::string shape = std::to_string(s.n_rows) + " x " + std::to_string(s.n_cols);
        SCOPED_TRACE(shape);
        // The message starts with the name of the function that was called and states the actual
        // shape, which tells the caller which writer refused the field.
        const std::string tail = ": the field is " + shape + ", not 2 x 2";
        EXPECT_ERROR(listfrom22matfield_(arma::field<arma::mat>(s)), std::exception,
                     "listfrom22matfield_()" + tail);
        EXPECT_ERROR(listfrom22colvecfieldwithnames_(arma::field<arma::vec>(s), "b"), std::exception,
                     "listfrom22colvecfieldwithnames_()" + tail);
        EXPECT_THROW(listfrom22colvecfield_(arma::field<arma::vec>(s)), std::invalid_argument);
        EXPECT_THROW(listfrom22uvecfield_(ufield(s)), std::invalid_argument);
        EXPECT_THROW(listfrom22uvecfieldwithnames_(ufield(s), "b"), std::invalid_argument);
        EXPECT_THROW(listfrom22matfieldwithnames_(arma::field<arma::mat>(s), "b"),
                     std::invalid_argument);
    }
    const std::string bounds = "field::operator(): index out of bounds";
    // There are two rows to write but no column 0 to read them from. A 0 x 0 field is different:
    // it has nothing to write and gives an empty list.
    EXPECT_ERROR(makelistfromvecfield_(arma::field<arma::vec>(2, 0)), std::exception, bounds);
    EXPECT_ERROR(makelistfrommatfieldwithnames_(arma::field<arma::mat>(2, 0), "B"), std::exception, bounds);
    // The row writer has the mirrored limit: two columns but no row 0.
    EXPECT_ERROR(listfromuvecrowfield_(ufield(0, 2)), std::exception, bounds);
    // a names vector longer than the list: R's own message, as a C++ exception
    arma::field<arma::vec> V(3, 1);
    // The expected text is taken from R at run time, by provoking the same error there, so the
    // test doesn't depend on R's wording or language.
    const std::string rmsg = Rcpp::as<std::string>(rtest::eval(
        "conditionMessage(tryCatch({ l <- list(1, 2, 3); attr(l, 'names') <- letters[1:4] },"
        "                          error = identity))"));
    EXPECT_ERROR(makelistfromvecfield_(V, r("letters[1:4]")), std::exception, rmsg);
    EXPECT_THROW(makelistfromvecfield_(V, r("letters[1:4]")), std::invalid_argument);
    EXPECT_THROW(makelistfrommatfield_(arma::field<arma::mat>(1, 1), r("c('a', 'b')")),
                 std::invalid_argument);
    // sum is a function and can't serve as names, so R's setter refuses it as well.
    EXPECT_THROW(makelistfromivecfield_(arma::field<arma::Col<int>>(1, 1), r("sum")),
                 std::invalid_argument);
    // fewer names are padded by R's setter
    EXPECT_TRUE(identical_to(makelistfromvecfield_(V, r("'a'")),
                             "setNames(rep(list(matrix(numeric(0), ncol = 1)), 3), c('a', NA, NA))"));
}

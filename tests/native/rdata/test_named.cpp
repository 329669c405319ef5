/*
 * Matrices are named on the C++ side, bound to M in the R session, and judged there with R's
 * identical, so names, dimensions and storage type are seen as an R user would see them. Wrong
 * shapes or names must throw before any R object is used.
 */
#include <gtest/gtest.h>

#include "rdata/rdata.h"
#include "rsession.h"

TEST(NamedMatrices, DimnamesAreExactlyAsFixed) {
    arma::mat X = arma::reshape(arma::regspace(1, 18), 3, 6);
    rtest::assign("M", nummatwithcolnames_(X));
    EXPECT_EQ(rtest::num("identical(dimnames(M), list(NULL, c('postmean', 'postsd', "
                         "'postmedian', 'lower', 'upper', 'ineff')))"), 1);
    // Armadillo and R both store by column, so 1 to 18 must come back in the same order.
    EXPECT_EQ(rtest::num("identical(as.vector(M), as.double(1:18)) && is.double(M)"), 1);

    // Only the column count matters here: a matrix without rows still carries its six names.
    rtest::assign("M", nummatwithcolnames_(arma::mat(0, 6)));
    EXPECT_EQ(rtest::num("identical(dim(M), c(0L, 6L)) && colnames(M)[6] == 'ineff'"), 1);

    rtest::assign("M", nummatwithcolnames0_(arma::mat{{1, 2}}));
    EXPECT_EQ(rtest::num("identical(dimnames(M), list(NULL, c('priormean', 'priorsd')))"), 1);

    rtest::assign("M", nummatwithcolnamesout_(arma::mat(5, 6, arma::fill::zeros)));
    EXPECT_EQ(rtest::num("identical(dimnames(M), list(c('mean', 'sd', 'median', 'q.025', "
                         "'q.975'), c('atetrue', 'atebayes', 'coverbayes', 'marg', 'ateIK', "
                         "'coverIK')))"), 1);

    // Binding the vector to nm keeps it reachable for R's garbage collector while C++ holds the
    // bare pointer.
    SEXP names = rtest::eval("nm <- c('a', 'b'); nm");
    rtest::assign("M", nummatwithcolnames_(arma::mat(4, 2, arma::fill::ones), names));
    EXPECT_EQ(rtest::num("identical(dimnames(M), list(NULL, c('a', 'b')))"), 1);
}

TEST(NamedMatrices, ShapeMismatchIsACppException) {
    EXPECT_THROW(nummatwithcolnames_(arma::mat(3, 5)), std::invalid_argument);
    EXPECT_THROW(nummatwithcolnames0_(arma::mat(3, 3)), std::invalid_argument);
    // The row and column names are both fixed, so the shape must be exactly 5 x 6; this call and
    // the next each break one dimension.
    EXPECT_THROW(nummatwithcolnamesout_(arma::mat(4, 6)), std::invalid_argument);
    EXPECT_THROW(nummatwithcolnamesout_(arma::mat(5, 5)), std::invalid_argument);
    EXPECT_THROW(nummatwithcolnames_(arma::mat(3, 2), rtest::eval("c('a', 'b', 'c')")),
                 std::invalid_argument);
    // The length fits the single column, so the rejection comes from the type: names must be
    // character.
    EXPECT_THROW(nummatwithcolnames_(arma::mat(3, 1), rtest::eval("1")), std::invalid_argument);
}

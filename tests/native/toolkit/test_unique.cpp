/*
 * Checks the functions that group equal values or rows and sort by a key. They return the distinct
 * values or rows in ascending order and write counts and labels through reference arguments. The
 * three results share one numbering from 1: an input labelled k equals the k-th distinct value,
 * whose frequency is the k-th count. The tests pass the same output objects to successive calls,
 * so leftovers from an earlier call must not show through.
 */
#include <gtest/gtest.h>

#include <limits>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
const double nan_ = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(Unique, DistinctValuesCountsAndLabels) {
    arma::vec cd;
    arma::Col<int> ci, labels;
    // Here 3 is the third distinct value and occurs twice, so its label is 3 and its count 2. The
    // labels equal the input only because the values happen to be 1 to 3.
    EXPECT_SAME(matuniq_(arma::vec{3, 1, 3, 2}, cd, labels), (arma::vec{1, 2, 3}));
    EXPECT_SAME(cd, (arma::vec{1, 1, 2}));
    EXPECT_SAME(labels, (arma::Col<int>{3, 1, 3, 2}));
    EXPECT_SAME(matuniq_(arma::vec{3, 1, 3, 2}, ci, labels), (arma::vec{1, 2, 3}));
    EXPECT_SAME(ci, (arma::Col<int>{1, 1, 2}));
    // gaps in integer labels become consecutive labels 1..K
    EXPECT_SAME(matuniq_(arma::Col<int>{7, 2, 7, 9}, cd, labels), (arma::Col<int>{2, 7, 9}));
    EXPECT_SAME(cd, (arma::vec{1, 2, 1}));
    // Among the distinct values 2, 7, 9 the value 7 is second, so both its places get label 2.
    EXPECT_SAME(labels, (arma::Col<int>{2, 1, 2, 3}));
    EXPECT_SAME(matuniq_(arma::Col<int>{7, 2, 7, 9}, ci, labels), (arma::Col<int>{2, 7, 9}));
    EXPECT_SAME(ci, (arma::Col<int>{1, 2, 1}));

    // against R on a larger sample: sort(unique()), tabulated counts, match()
    rtest::eval("set.seed(5); z <- sample(c(-1.5, 0, 2, 4.25), 40, replace = TRUE)");
    arma::vec u = matuniq_(rtest::vec("z"), cd, labels);
    EXPECT_SAME(u, rtest::vec("sort(unique(z))"));
    EXPECT_SAME(cd, rtest::vec("as.numeric(table(z))"));
    EXPECT_SAME(arma::conv_to<arma::vec>::from(labels), rtest::vec("match(z, sort(unique(z)))"));

    // Both outputs still hold the results of the larger sample and must be emptied.
    matuniq_(arma::vec(), cd, labels);
    EXPECT_EQ(cd.n_elem, 0u);
    EXPECT_EQ(labels.n_elem, 0u);
    for (const arma::vec& bad : {arma::vec{1, nan_}, arma::vec{nan_}})
        EXPECT_ERROR(matuniq_(bad, cd, labels), std::logic_error, "unique(): detected NaN");
}

TEST(Unique, ArgumentsMayBeTheSameObject) {
    // the cluster sweeps relabel a label vector in place
    arma::Col<int> z = {5, 3, 5, 8, 3};
    arma::vec cd;
    // The input doubles as the label output, so its values must be used before any label
    // overwrites them.
    EXPECT_SAME(matuniq_(z, cd, z), (arma::Col<int>{3, 5, 8}));
    EXPECT_SAME(z, (arma::Col<int>{2, 1, 2, 3, 1}));
    EXPECT_SAME(cd, (arma::vec{2, 2, 1}));
    arma::Col<int> w = {5, 3, 5, 8, 3}, labels;
    // The input doubles as the count output and shrinks from five elements to three.
    EXPECT_SAME(matuniq_(w, w, labels), (arma::Col<int>{3, 5, 8}));
    EXPECT_SAME(labels, (arma::Col<int>{2, 1, 2, 3, 1}));
    EXPECT_SAME(w, (arma::Col<int>{2, 2, 1}));
    arma::vec x = {0.5, -1, 0.5};
    EXPECT_SAME(matuniq_(x, x, labels), (arma::vec{-1, 0.5}));
    EXPECT_SAME(x, (arma::vec{1, 2}));
    EXPECT_SAME(labels, (arma::Col<int>{2, 1, 2}));
}

TEST(Unique, DistinctRowsKeepTheLastRowPerKey) {
    arma::vec counts;
    arma::Col<int> labels;
    // The first column is the key. Key 2 occurs in rows 1 and 3; the result keeps the latter, with
    // 30, while its count covers both.
    arma::mat M = matuniqm_(arma::mat{{2, 10}, {1, 20}, {2, 30}}, counts, labels);
    EXPECT_SAME(M, (arma::mat{{1, 20}, {2, 30}}));
    EXPECT_SAME(counts, (arma::vec{1, 2}));
    EXPECT_SAME(labels, (arma::Col<int>{2, 1, 2}));
    // Without columns there is no key to read.
    EXPECT_ERROR(matuniqm_(arma::mat(3, 0), counts, labels), std::out_of_range,
                 "Mat::col(): index out of bounds");
    for (const arma::mat& bad : {arma::mat{{nan_, 1}}, arma::mat{{1, 1}, {nan_, 2}}})
        EXPECT_ERROR(matuniqm_(bad, counts, labels), std::logic_error, "unique(): detected NaN");
}

TEST(Unique, SortingByAColumn) {
    rtest::eval("set.seed(9); S <- cbind(rnorm(8), sample(8), runif(8))");
    arma::mat S = rtest::mat("S");
    // Columns are numbered from 1, as in R, so for three columns 0 and 4 are out of range.
    EXPECT_SAME(sortc_(S, 2), rtest::mat("S[order(S[, 2]), ]"));
    EXPECT_SAME(sortc_(S, 1), rtest::mat("S[order(S[, 1]), ]"));
    for (int c : {0, -1, 4})
        EXPECT_ERROR(sortc_(S, c), std::out_of_range, "Mat::col(): index out of bounds");
    EXPECT_ERROR(sortc_(arma::mat{{1, nan_}, {2, 0}}, 2), std::logic_error, "sort(): detected NaN");
}

TEST(Unique, DistinctValuesWithOrder) {
    // The count vector must come in with room for the distinct values. The -7 entries show that
    // old values are overwritten, and the result is cut to the two counts in use.
    arma::vec counts(3, arma::fill::value(-7)), sorted;
    arma::Col<unsigned int> order;
    EXPECT_SAME(uniquec_(arma::vec{2, 1, 2}, counts, sorted, order), (arma::vec{1, 2}));
    EXPECT_SAME(counts, (arma::vec{1, 2}));
    EXPECT_SAME(sorted, (arma::vec{1, 2, 2}));
    // The smallest value stands at position 2, counted from 1. The order of the tied 2s at
    // positions 1 and 3 is left open, so the next check compares the positions sorted.
    EXPECT_EQ(order(0), 2u);
    EXPECT_SAME(arma::sort(order), (arma::Col<unsigned int>{1, 2, 3}));

    rtest::eval("set.seed(2); q <- round(rnorm(30), 1)");
    arma::vec q = rtest::vec("q");
    // There can be no more distinct values than inputs, so 30 entries are enough.
    counts.zeros(30);
    EXPECT_SAME(uniquec_(q, counts, sorted, order), rtest::vec("sort(unique(q))"));
    EXPECT_SAME(counts, rtest::vec("as.numeric(table(q))"));
    EXPECT_SAME(arma::vec(q.elem(order - 1)), sorted);

    const char* const bounds = "Mat::operator(): index out of bounds";
    // Two distinct values do not fit into one count, and the vector is not enlarged. Empty input
    // also fails here, whereas matuniq_ accepts it.
    arma::vec short_counts(1);
    EXPECT_ERROR(uniquec_(arma::vec{1, 2}, short_counts, sorted, order), std::out_of_range, bounds);
    EXPECT_ERROR(uniquec_(arma::vec(), counts, sorted, order), std::out_of_range, bounds);
    EXPECT_ERROR(uniquec_(arma::vec{nan_}, counts, sorted, order), std::logic_error,
                 "sort(): detected NaN");
}

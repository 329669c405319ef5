/*
 * Checks the starting state and the move assignment of the result record vekreg, and the volume
 * computed by sphere. In a fresh record the containers are empty and the doubles NaN, which lets a
 * caller tell an unset number from a computed one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "close.h"
#include "toolkit/toolkit.h"

TEST(Vekreg, FreshRecordIsEmptyAndDoublesAreNaN) {
    vekreg r;
    EXPECT_EQ(r.beta.n_rows, 0u);
    EXPECT_EQ(r.beta.n_cols, 0u);
    EXPECT_EQ(r.B.n_elem, 0u);
    EXPECT_EQ(r.b1.n_rows, 0u);
    EXPECT_EQ(r.b1.n_cols, 1u);
    EXPECT_EQ(r.bsizes.n_rows, 0u);
    EXPECT_EQ(r.bsizes.n_cols, 1u);
    EXPECT_EQ(r.Bf.n_elem, 0u);
    EXPECT_EQ(r.Kf.n_elem, 0u);
    for (double d : {r.loglik, r.priorbeta, r.logmarg, r.nse, r.pdfs2t, r.priors2, r.d0})
        EXPECT_TRUE(std::isnan(d));
}

TEST(Vekreg, MoveAssignmentEmptiesTheSourceAlsoForSmallMembers) {
    vekreg src;
    // This matrix is large enough for heap memory that a move can hand over. Armadillo keeps small
    // matrices inside the object, so the short members below have their elements copied and the
    // source must be emptied separately.
    src.beta = arma::mat(100, 100, arma::fill::randu);
    src.bsizes = arma::Col<int>{2, 19, 1};
    src.lambar = arma::vec{0.5};
    src.s2 = arma::mat(1, 2, arma::fill::ones);
    src.Bf.set_size(1);
    src.Bf(0) = arma::mat(2, 2, arma::fill::eye);
    src.Kf.set_size(2);
    src.Kf(1) = arma::vec{1, 2, 3};
    src.loglik = -12.5;
    src.nse = 0.25;
    // The copy is taken before the move, since the source no longer has the values afterwards.
    const arma::mat beta = src.beta;

    vekreg dst;
    // The destination starts with longer fields to show that they are replaced: Bf goes from 3
    // entries to 1 and A0f from 4 to none.
    dst.Bf.set_size(3);
    dst.Bf(2) = arma::mat(5, 5, arma::fill::ones);
    dst.A0f.set_size(4);
    dst = std::move(src);

    EXPECT_SAME(dst.beta, beta);
    ASSERT_EQ(dst.bsizes.n_elem, 3u);
    EXPECT_EQ(dst.bsizes(1), 19);
    EXPECT_EQ(dst.lambar.n_elem, 1u);
    EXPECT_EQ(dst.s2.n_cols, 2u);
    ASSERT_EQ(dst.Bf.n_elem, 1u);
    EXPECT_EQ(dst.Bf(0)(1, 1), 1.0);
    EXPECT_EQ(dst.A0f.n_elem, 0u);
    EXPECT_EQ(dst.Kf(1)(2), 3.0);
    EXPECT_EQ(dst.loglik, -12.5);
    EXPECT_EQ(dst.nse, 0.25);
    EXPECT_TRUE(std::isnan(dst.logmarg));

    EXPECT_EQ(src.beta.n_rows, 0u);
    EXPECT_EQ(src.beta.n_cols, 0u);
    EXPECT_EQ(src.bsizes.n_rows, 0u);
    // An emptied column vector keeps its single column, as in a fresh record.
    EXPECT_EQ(src.bsizes.n_cols, 1u);
    EXPECT_EQ(src.lambar.n_rows, 0u);
    EXPECT_EQ(src.s2.n_elem, 0u);
    EXPECT_EQ(src.Bf.n_elem, 0u);
    EXPECT_EQ(src.Kf.n_elem, 0u);
}

TEST(Sphere, VolumeOfTheUnitSphere) {
    sphere s;
    s.r = 1.0;
    EXPECT_DOUBLE_EQ(s.volume(), 4.1887902047863905);
}

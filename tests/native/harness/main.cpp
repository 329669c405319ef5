// Starts one embedded R session (with Rcpp and coda attached), then runs the
// tests of this binary.
#include "rsession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#define CSTACK_DEFNS
#include <Rembedded.h>
#include <Rinterface.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("R_HOME", KELVORANTIS_R_HOME, 0);
    char arg0[] = "R", a1[] = "--vanilla", a2[] = "--silent", a3[] = "--no-save";
    char* rargv[] = {arg0, a1, a2, a3};
    R_SignalHandlers = 0;
    Rf_initEmbeddedR(4, rargv);
    R_CStackLimit = static_cast<uintptr_t>(-1);
    rtest::eval("suppressPackageStartupMessages({library(Rcpp); library(coda)})");
    const int rc = RUN_ALL_TESTS();
    Rf_endEmbeddedR(0);
    return rc;
}

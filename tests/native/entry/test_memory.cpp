#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

#include "close.h"
#include "expect_error.h"
#include "entry/args.h"
#include "rdata/rdata.h"
#include "toolkit/sweeps.h"

// The estimate of a fit's peak is built from its parts: the draws rows of
// the model held once, and the largest transient beside them.
TEST(FitMemory, GrowsWithTheDrawsRowsOfTheModel) {
    const int m = 500000;
    const arma::uword k = 14, J = 3;
    const double R = 32.0 * 1048576.0;  // R's working memory
    const double probit = kv::drawsmemory(m, k, 0, J), gaussian = kv::drawsmemory(m, k, 1, J),
                 dpm = kv::drawsmemory(m, k, k, J);
    // one more row of draws is 8 bytes a sweep, and as much of R's garbage
    EXPECT_SAME(gaussian - probit, 16.0 * m);
    EXPECT_SAME(dpm - gaussian, 16.0 * m * (k - 1));
    EXPECT_SAME(kv::drawsmemory(m, k + 10, 1, J) - gaussian, 16.0 * m * 10);
    // a small design: coda's fit of one chain is the transient
    EXPECT_SAME(gaussian, 16.0 * m * (k + 1 + J) + kv::ineffmemory(m) + R);
    // a wide one: the largest table's copies
    const arma::uword wide = 400;
    EXPECT_SAME(kv::drawsmemory(m, wide, wide, J), 8.0 * m * (2 * (2 * wide + J) + 2 * wide) + R);
    // many smoothing blocks: the sampler's chains of their posterior pairs
    EXPECT_SAME(kv::drawsmemory(m, 20, 1, 300), 8.0 * m * (2 * (21 + 300) + 3 * 300 + 10) + R);
    // proportional to the run length where coda's lag count stays put
    EXPECT_SAME(kv::drawsmemory(2 * m, wide, wide, J) - R,
                2.0 * (kv::drawsmemory(m, wide, wide, J) - R));
}

TEST(FitMemory, CodaFitHoldsTheEmbeddingOfItsLargestOrder) {
    // effectiveSize's autoregression tries up to floor(10 log10 G) lags
    for (double G : {1e3, 1e5, 5e5, 2e6}) {
        const double lags = std::floor(10.0 * std::log10(G));
        EXPECT_SAME(kv::ineffmemory(G), G * (270.0 + 23.5 * lags)) << G;
    }
    EXPECT_SAME(kv::ineffmemory(5.0), 5.0 * (270.0 + 23.5 * 4.0));  // at most G - 1 lags
    EXPECT_GT(kv::ineffmemory(2e6) / 2e6, kv::ineffmemory(1e5) / 1e5);
}

// The observations' part of the estimate against the peaks measured per
// observation (bench/memory_peaks.R: the larger of the resident and the
// address-space peak, as the slope between 3e5 and 1e6 observations of the
// 14-coefficient fixture and between 1e5 and 5e5 of the 49-coefficient one,
// 100 kept sweeps): one more observation adds at least what it was measured
// to, and not half as much again.
TEST(FitMemory, EachObservationAddsWhatItsModelWasMeasuredToHold) {
    using kv::fitmodel;
    struct shape {
        double datacols, k, J, widest;
    };
    const shape a{4, 14, 3, 8}, b{8, 49, 5, 20};
    const struct {
        shape s;
        fitmodel model;
        double measured;  // bytes per observation
    } cases[] = {{a, fitmodel::gaussian, 618.5}, {a, fitmodel::t, 690.7},
                 {a, fitmodel::dpm, 833.0},      {a, fitmodel::probit, 618.8},
                 {a, fitmodel::tlink, 710.2},    {b, fitmodel::gaussian, 1906.0},
                 {b, fitmodel::t, 2127.0},       {b, fitmodel::dpm, 2283.3},
                 {b, fitmodel::probit, 1908.9},  {b, fitmodel::tlink, 2157.2}};
    for (const auto& c : cases) {
        for (double n : {60.0, 1e5, 1e6}) {
            const kv::fitshape f{n, c.s.datacols, c.s.k, c.s.J, c.s.widest, c.model},
                g{n + 1.0, c.s.datacols, c.s.k, c.s.J, c.s.widest, c.model};
            const double one = kv::fitmemory(100, g) - kv::fitmemory(100, f);
            EXPECT_GE(one, c.measured) << c.s.k << " " << static_cast<int>(c.model);
            EXPECT_LE(one, 1.5 * c.measured) << c.s.k << " " << static_cast<int>(c.model);
            // what the check sets against the memory left leaves out the data
            // and design, already held: 8 bytes for y, each column of V0 and
            // W and twice each of the design's
            EXPECT_CLOSE(kv::observationsheld(g) - kv::observationsheld(f),
                         8.0 * (1.0 + c.s.datacols + 2.0 * c.s.k), within::rel(1e-6));
        }
        // the draws' part does not grow with n
        const kv::fitshape f{60.0, c.s.datacols, c.s.k, c.s.J, c.s.widest, c.model},
            g{1e6, c.s.datacols, c.s.k, c.s.J, c.s.widest, c.model};
        EXPECT_CLOSE(kv::fitmemory(100, g) - kv::observationsmemory(g),
                     kv::fitmemory(100, f) - kv::observationsmemory(f), within::rel(1e-12));
    }
}

namespace {

// Runs f with the soft address-space limit at `bytes` beyond the present
// use, and restores the limit.
template <class F>
void underaddresslimit(double bytes, F f) {
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    std::FILE* s = std::fopen("/proc/self/status", "r");
    ASSERT_NE(s, nullptr);
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, s))
        if (std::string(line).rfind("VmSize:", 0) == 0) kb = std::strtod(line + 7, nullptr);
    std::fclose(s);
    struct rlimit r = old;
    r.rlim_cur = static_cast<rlim_t>(1024.0 * kb + bytes);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &r), 0);
    f();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
}

}  // namespace

TEST(FitMemory, RefusedUnderTheAddressSpaceLimitWithTheFigures) {
    underaddresslimit(2.0 * 1073741824.0, [] {
        // 3 GiB against the about 2 GiB left
        const std::string msg = thrown([] {
            kv::checkdrawmemory("m (argument 17)", 1000000, 60.0, 3.0 * 1073741824.0, 20.0);
        });
        EXPECT_EQ(msg.rfind("m (argument 17) = 1000000 kept sweeps of 60 observations: the fit "
                            "needs 3 GiB beside its data and design, more than the ",
                            0),
                  0u)
            << msg;
        EXPECT_NE(msg.find(" GiB left of this process's address-space limit ("), std::string::npos)
            << msg;
        EXPECT_NO_THROW(kv::checkdrawmemory("m", 1000000, 60.0, 1073741824.0, 20.0));
    });
    // without a limit the machine's memory bounds it
    const std::string machine = thrown([] { kv::checkdrawmemory("m", 1000, 60.0, 1e30, 20.0); });
    EXPECT_EQ(machine.rfind("m = 1000 kept sweeps of 60 observations: the fit needs "
                            "9.31e+20 GiB beside its data and design, more than the ",
                            0),
              0u)
        << machine;
    EXPECT_NE(machine.find(" GiB of this machine's memory"), std::string::npos) << machine;
}

TEST(FitMemory, FiguresAtTheBoundaryReadApart) {
    // 1 MiB more than the about 2 GiB left: three digits would print both as
    // "2 GiB"
    underaddresslimit(2.0 * 1073741824.0, [] {
        const std::string msg = thrown([] {
            kv::checkdrawmemory("m", 1000, 60.0, 2.0 * 1073741824.0 + 1048576.0, 20.0);
        });
        const std::string needs = "the fit needs ", than = "more than the ";
        const std::size_t a = msg.find(needs), b = msg.find(than);
        ASSERT_NE(a, std::string::npos) << msg;
        ASSERT_NE(b, std::string::npos) << msg;
        const std::string need = msg.substr(a + needs.size(), msg.find(' ', a + needs.size()) -
                                                                  a - needs.size()),
                          left = msg.substr(b + than.size(),
                                            msg.find(' ', b + than.size()) - b - than.size());
        EXPECT_NE(need, left) << msg;
        EXPECT_GT(std::stod(need), std::stod(left)) << msg;
        EXPECT_LT(std::stod(need) - std::stod(left), 0.01) << msg;
        EXPECT_GE(need.size(), 4u) << msg;  // "2.001", not "2"
    });
}

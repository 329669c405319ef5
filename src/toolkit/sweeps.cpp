#include "toolkit/sweeps.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "toolkit/argchecks.h"
#include "toolkit/progress.h"

#include <RcppArmadillo.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace kv {

void checksweeps(const char* who, int n0, int m) {
    if (n0 < 0 || m < 1)
        throw std::invalid_argument(std::string(who) +
                                    "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
}

void checknsesweeps(const char* who, int n0, int m) {
    checksweeps(who, n0, m);
    if (m <= 20)
        throw std::invalid_argument(std::string(who) + "(): needs m > 20 kept sweeps, the lag "
                                    "window of the numerical standard error; m is " +
                                    std::to_string(m));
}

namespace {

// The machine's physical memory in bytes, +Inf where it cannot be read.
double physicalmemory() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) return static_cast<double>(pages) * static_cast<double>(size);
#endif
    return HUGE_VAL;
}

// The process's current use in bytes of the field `key` of /proc/self/status
// ("VmSize", "VmData"), 0 where it cannot be read.
double processuse(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    const std::size_t len = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, len) == 0 && line[len] == ':') {
            kb = std::strtod(line + len + 1, nullptr);
            break;
        }
    std::fclose(f);
    return 1024.0 * kb;
}

std::string gib(double bytes) {
    char s[32];
    std::snprintf(s, sizeof s, "%.3g GiB", bytes / 1073741824.0);
    return s;
}

// The most a run may still allocate and the words that say why: the
// machine's memory, or what is left under the process's address-space or
// data limit, whichever is smaller.
struct memorybound {
    double bytes;
    std::string what;
};

memorybound memoryleft() {
    memorybound b{physicalmemory(), "of this machine's memory"};
    const struct {
        int resource;
        const char* use;
        const char* name;
    } limits[] = {{RLIMIT_AS, "VmSize", "address-space"}, {RLIMIT_DATA, "VmData", "data"}};
    for (const auto& l : limits) {
        struct rlimit r;
        if (getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
        const double limit = static_cast<double>(r.rlim_cur),
                     left = std::max(0.0, limit - processuse(l.use));
        if (left < b.bytes)
            b = {left, "left of this process's " + std::string(l.name) + " limit (" + gib(limit) +
                           ")"};
    }
    return b;
}

}  // namespace

void checkdrawmemory(const std::string& what, int m, double bytes, double rows) {
    const double most = static_cast<double>(ARMA_MAX_UWORD);
    if (rows * m > most)
        throw std::invalid_argument(what + " = " + std::to_string(m) + " kept sweeps: the draws "
                                    "of " + std::to_string(static_cast<long long>(rows)) +
                                    " parameters would hold more elements than the matrix "
                                    "library can index (" +
                                    std::to_string(static_cast<long long>(most)) +
                                    "); the draws and their summaries need " + gib(bytes));
    const memorybound left = memoryleft();
    if (bytes > left.bytes)
        throw std::invalid_argument(what + " = " + std::to_string(m) + " kept sweeps: the draws "
                                    "and their summaries need " + gib(bytes) + ", more than the " +
                                    gib(left.bytes) + " " + left.what);
}

void checkobservations(const char* who, int n, int k) {
    if (n <= k)
        throw std::invalid_argument(std::string(who) + "(): needs more observations (" +
                                    std::to_string(n) + ") than regressors (" +
                                    std::to_string(k) + ")");
}

void checkdfpositive(const char* who, double nu) {
    if (!(nu > 0.0) || !std::isfinite(nu))
        throw std::invalid_argument(std::string(who) +
                                    "(): the degrees of freedom must be > 0 and finite");
    checkdfabovemin(std::string(who) + "(): the degrees of freedom nu", nu,
                    "the scale mixture's gamma(nu / 2, nu / 2) weights underflow to 0");
}

void checkdfgrid(const std::string& what, const arma::vec& nugrid) {
    checkpositive(what, nugrid);
    for (arma::uword i = 0; i < nugrid.n_elem; ++i)
        checkdfabovemin(what + " element " + std::to_string(i + 1), nugrid(i),
                        "the scale mixture's gamma(nu / 2, nu / 2) weights underflow to 0");
}

void checkdfabovemin(const std::string& what, double nu, const char* draws) {
    if (nu < mindf)
        throw std::invalid_argument(what + " = " + showvalue(nu) + " is below 0.2, where " +
                                    draws);
}

bool printifblockcloses(int n0, int i, int every) {
    if (every <= 0) return false;
    const int g = n0 + i + 1;
    if (g % every != 0) return false;
    printitem("this is g" + std::to_string(g));
    return true;
}

}  // namespace kv

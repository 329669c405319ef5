#include "distributions/rngscope.h"

#include <R_ext/Rdynload.h>

namespace kv {

namespace {

struct scope_routines {
    using fun = unsigned long (*)();
    fun enter, exit;
};

// Looked up on first use; the initialisation of a local static is safe
// against concurrent first use.
const scope_routines& routines() {
    static const scope_routines r{
        reinterpret_cast<scope_routines::fun>(R_GetCCallable("Rcpp", "enterRNGScope")),
        reinterpret_cast<scope_routines::fun>(R_GetCCallable("Rcpp", "exitRNGScope"))};
    return r;
}

// Scopes open on the R thread; zero between calls.
unsigned long open_scopes = 0;

}  // namespace

rngscope::rngscope() {
    if (open_scopes == 0) routines().enter();
    ++open_scopes;
}

rngscope::~rngscope() {
    if (--open_scopes == 0) routines().exit();
}

}  // namespace kv

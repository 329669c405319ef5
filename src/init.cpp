// Load-time registration: R reaches the library only through this table.
#include "entry/routines.h"

#include <R_ext/Rdynload.h>

namespace {

const R_CallMethodDef call_routines[] = {
    {"_kelvorantis_kelvorantisest0", reinterpret_cast<DL_FUNC>(&_kelvorantis_kelvorantisest0), 17},
    {"_kelvorantis_kelvorantisprobest0",
     reinterpret_cast<DL_FUNC>(&_kelvorantis_kelvorantisprobest0), 12},
    {nullptr, nullptr, 0}};

}  // namespace

extern "C" void R_init_kelvorantis(DllInfo* dll) {
    R_registerRoutines(dll, nullptr, call_routines, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
}

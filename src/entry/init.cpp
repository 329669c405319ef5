// Load-time registration. No routine is registered yet; dynamic symbol
// lookup is off so that R reaches only what the table registers.
#include <R.h>
#include <R_ext/Rdynload.h>

extern "C" void R_init_kelvorantis(DllInfo* dll) {
    R_registerRoutines(dll, nullptr, nullptr, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
}

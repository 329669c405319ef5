# Compiler flags of the instrumented build (read through R_MAKEVARS_USER by
# scripts/sanitize): AddressSanitizer with leak detection and
# UndefinedBehaviorSanitizer, which aborts on the first report.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
CXX17FLAGS = -g -O1 $(SANITIZE)
LDFLAGS += $(SANITIZE)

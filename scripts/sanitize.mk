# Compiler flags of the instrumented package build, read through
# R_MAKEVARS_USER by scripts/sanitize, which sets SANITIZE_FLAGS.
CXX17FLAGS = -g -O1 $(SANITIZE_FLAGS)
LDFLAGS += $(SANITIZE_FLAGS)

# Set up, build, install into a project-local R library, test.
RLIB     := $(CURDIR)/.rlib
JOBS     ?= $(shell nproc)
NATIVE   := $(CURDIR)/build/native
SO       := $(RLIB)/kelvorantis/libs/kelvorantis.so
export R_LIBS := $(RLIB)

.PHONY: setup layers install native-build native rtest test sanitize check example bench clean

setup:
	bash scripts/setup

install: setup
	mkdir -p $(RLIB)
	MAKEFLAGS=-j$(JOBS) R CMD INSTALL --no-docs --no-multiarch -l $(RLIB) .

native-build: install
	cmake -S tests/native -B $(NATIVE) -DKELVORANTIS_SO=$(SO) -DCMAKE_BUILD_TYPE=Release > /dev/null
	cmake --build $(NATIVE) -j $(JOBS)

native: native-build
	cd $(NATIVE) && ctest -j $(JOBS) --output-on-failure --timeout 600

rtest: install
	Rscript scripts/run-testthat.R

layers:
	bash scripts/check-layers

test: layers native rtest

# The package, native and R tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, in .rlib-san and build/ (see scripts/sanitize).
sanitize: setup
	JOBS=$(JOBS) bash scripts/sanitize

# R's own check of the built tarball (offline, in a temporary directory)
check: setup
	MAKEFLAGS=-j$(JOBS) bash scripts/check-package

example: install
	@for f in examples/*.R; do Rscript "$$f" out || exit 1; done

bench: install
	@for f in bench/*.R; do Rscript "$$f" || exit 1; done

clean:
	rm -rf $(RLIB) $(CURDIR)/.rlib-san build src/*.o src/*/*.o src/*.d src/*/*.d src/*.so src/pch/*.gch

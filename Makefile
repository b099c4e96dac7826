# The README's commands. Each first installs the Debian packages of its own
# groups in scripts/install-deps.sh that are missing, then builds only what
# it needs. All share the build/ folder: switching commands rebuilds only
# what the other one did not build.
.PHONY: run test asan tsan bench fuzz package install clean

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install: where to, and DESTDIR for a staging root.
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
DEPS := ./scripts/install-deps.sh

# The app, the server and the artwork; no test or benchmark target.
run:
	$(DEPS) run
	cmake --preset run
	cmake --build --preset run -j $(JOBS)
	./scripts/run.sh

test:
	$(DEPS) run test
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

asan:
	$(DEPS) run test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The server and its tests under ThreadSanitizer (build-tsan/): every test
# labelled "server", the PostgreSQL and gallery ones included. A reported
# race fails the test that ran into it. The build draws the artwork with an
# instrumented brastel-artgen, so it reads the suppressions too.
tsan:
	$(DEPS) run test
	cmake --preset tsan
	TSAN_OPTIONS=suppressions=$(CURDIR)/tests/server/tsan.supp cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Builds the benchmark programs and runs the Google Benchmark ones; the load
# test (bench/server/run-listing-bench.sh) seeds a million designs first, so
# it is started by hand.
bench:
	$(DEPS) bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	for b in build/bench/*/bench_*; do echo "== $$b"; "$$b" || exit 1; done

fuzz:
	$(DEPS) fuzz
	bench/fuzz/run-save-loader.sh $(FUZZ_SECONDS)
	bench/fuzz/run-net-answers.sh $(FUZZ_SECONDS)

# build/packages/brastel_*.deb and brastel-server_*.deb
package:
	$(DEPS) run package
	cmake --preset run
	cmake --build --preset run -j $(JOBS)
	cpack --config build/CPackConfig.cmake -B build/packages

# The paths the programs look in are fixed when configuring, so the prefix is
# configured, not only passed to the install step.
install:
	$(DEPS) run
	cmake --preset run -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset run -j $(JOBS)
	cmake --install build

clean:
	rm -rf build build-asan build-tsan build-fuzz

# The two commands of the README. Both install missing Debian packages first.
.PHONY: test run build deps asan clean

PRESET ?= default
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET)

asan:
	$(MAKE) test PRESET=asan

run: build
	./scripts/run.sh

clean:
	rm -rf build build-asan

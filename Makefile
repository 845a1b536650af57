# Thin front over CMake. `make demo` runs the demo, `make test` builds and runs every test.
BUILD   ?= build/release
ASAN    ?= build/asan
CMAKE_FLAGS ?=
JOBS    ?= $(shell nproc)

.PHONY: all deps build demo test format-check include-check test-release test-asan bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# One clang tree for the sanitizers and the fuzzers: the tests and the fuzz targets share its
# instrumented libraries, so a 2-core machine builds the code twice, not three times.
$(ASAN)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREVO_SANITIZE=ON -DMIREVO_FUZZ=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD)

test: format-check include-check test-release test-asan

format-check: deps
	scripts/check-format.sh

include-check: deps
	scripts/check-includes.sh

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 900 -L 'unit|integration|fuzz'

package: build
	cmake --build $(BUILD) --target package

bench: build
	scripts/bench.sh $(BUILD)

clean:
	rm -rf build

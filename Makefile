# Thin front over CMake. `make demo` runs the demo, `make test` builds and runs every test.
BUILD   ?= build/release
ASAN    ?= build/asan
FUZZ    ?= build/fuzz
CMAKE_FLAGS ?=
JOBS    ?= $(shell nproc)

.PHONY: all deps build demo test test-release test-asan test-fuzz bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREVO_SANITIZE=ON -DMIREVO_FUZZ=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREVO_SANITIZE=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD)

test: test-release test-asan test-fuzz

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 900 -L 'unit|integration'

test-fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers
	cd $(FUZZ) && ctest --output-on-failure -j $(JOBS) -L fuzz

package: build
	cmake --build $(BUILD) --target package

bench: build
	scripts/bench.sh $(BUILD)

clean:
	rm -rf build

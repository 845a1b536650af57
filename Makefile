# Thin front over CMake. `make demo` runs the demo, `make test` builds and runs every test.
BUILD   ?= build/release
ASAN    ?= build/asan
TSAN    ?= build/tsan
CMAKE_FLAGS ?=
JOBS    ?= $(shell nproc)

.PHONY: all deps build demo test format-check include-check test-release test-asan tsan bench package clean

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

# ThreadSanitizer over the engine's tests: the download batch, the media workers, the update
# controller and mirevo-cli, where threads meet. Not part of `make test` (a third full build would
# not fit CI's time on two cores); run it after changing anything those threads share.
TSAN_TESTS = tests/download/download_tests tests/download/download_scenario_tests \
	tests/media/media_tests tests/media/media_integration_tests \
	tests/workflow/controller/controller_tests tests/workflow/controller/controller_integration_tests \
	tests/cli/cli_scenario_tests tests/cli/media_cli_tests
$(TSAN)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREVO_TSAN=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)

tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target $(notdir $(TSAN_TESTS)) mirevo-cli
	cd $(TSAN) && for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1 SDL_VIDEODRIVER=dummy ./$$t --gtest_brief=1 || exit 1; done

package: build
	cmake --build $(BUILD) --target package

bench: build
	scripts/bench.sh $(BUILD)

clean:
	rm -rf build

# Thin wrapper around CMake and CTest.
BUILD      ?= build
JOBS       ?= $(shell nproc)
GEN        := -G Ninja

.PHONY: all deps check demo bench fuzz clean

all:
	@tools/deps.sh --run
	cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DNOBRAK_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

deps:
	@tools/deps.sh

# The test configuration runs under AddressSanitizer and UndefinedBehaviorSanitizer;
# in CI (CI set) the fuzzers run as well, each for 60 seconds.
check: deps
	cmake -S . -B $(BUILD)/check $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNOBRAK_SANITIZE=ON
	cmake --build $(BUILD)/check -j $(JOBS)
	cd $(BUILD)/check && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300
	@if [ -n "$$CI" ]; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-60}; fi

# Opens the reader on the bundled demo packet in a scratch directory.
demo: all
	@tools/demo.sh $(BUILD)/release/nobrak2 $(BUILD)/demo

bench: deps
	cmake -S . -B $(BUILD)/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DNOBRAK_TESTS=OFF -DNOBRAK_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@tools/bench.sh $(BUILD)/bench

fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNOBRAK_TESTS=OFF \
	  -DNOBRAK_SANITIZE=ON -DNOBRAK_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@tools/fuzz.sh $(BUILD)/fuzz $${FUZZ_SECONDS:-60}

clean:
	rm -rf $(BUILD)

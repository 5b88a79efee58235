# Thin wrapper around CMake and CTest.
BUILD      ?= build
JOBS       ?= $(shell nproc)
GEN        := -G Ninja

# make install: the install rules of the CMake build (the program, its manual page, the README
# and the demo packet as an example), below DESTDIR when given (staged installs).
PREFIX     ?= /usr/local
PROGRAM    ?= $(BUILD)/release/nobrak2
# The build directory whose install rules run: the one that made PROGRAM.
INSTALL_FROM = $(patsubst %/,%,$(dir $(PROGRAM)))

.PHONY: all deps deps-archivers check demo bench fuzz install uninstall deb clean

# A build directory left by a make as root stops a make as oneself, with the fix.
OWNER_CHECK = @tools/build_owner.sh $(BUILD)

all:
	$(OWNER_CHECK)
	@tools/deps.sh --run
	cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DNOBRAK_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

deps:
	@tools/deps.sh

# The archivers for ARJ and LZH packets (zip/unzip come with every build).
deps-archivers:
	@tools/deps.sh --archivers

# The test configuration runs under AddressSanitizer and UndefinedBehaviorSanitizer;
# in CI (CI set) the fuzzers run as well, each for 60 seconds.
check:
	$(OWNER_CHECK)
	@tools/deps.sh --for check
	tools/check_layers.sh
	cmake -S . -B $(BUILD)/check $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNOBRAK_SANITIZE=ON
	cmake --build $(BUILD)/check -j $(JOBS)
	cd $(BUILD)/check && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300 -O Testing/check.log
	@# ctest counts a test that gtest skipped as skipped whatever its exit code: under CI the
	@# skip fails here (tests/test_main.cpp fails it for a direct run).
	@if [ -n "$$CI" ] && [ -z "$$NOBRAK_ALLOW_SKIPS" ] && \
	  grep -q '(Skipped)$$' $(BUILD)/check/Testing/check.log; then \
	  echo "make check: tests were skipped, which fails under CI (NOBRAK_ALLOW_SKIPS=1 allows it)"; \
	  exit 1; fi
	@if [ -n "$$CI" ]; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SECONDS:-60}; fi

# Opens the reader on the bundled demo packet in a scratch directory.
# The packages are checked here, so that make names the demo when they are missing.
demo:
	$(OWNER_CHECK)
	@tools/deps.sh --run --for demo
	@$(MAKE) --no-print-directory all
	@tools/demo.sh $(BUILD)/release/nobrak2 $(BUILD)/demo

bench: deps
	$(OWNER_CHECK)
	cmake -S . -B $(BUILD)/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DNOBRAK_TESTS=OFF -DNOBRAK_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@tools/bench.sh $(BUILD)/bench

fuzz: deps
	$(OWNER_CHECK)
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNOBRAK_TESTS=OFF \
	  -DNOBRAK_SANITIZE=ON -DNOBRAK_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@tools/fuzz.sh $(BUILD)/fuzz $${FUZZ_SECONDS:-60}

install: all
	DESTDIR='$(DESTDIR)' cmake --install '$(INSTALL_FROM)' --prefix '$(PREFIX)'
	@tools/build_owner.sh --give-back $(BUILD)

# Removes what the install rules put in place (found by installing into a scratch directory),
# and the directories of the program's own that are then empty.
uninstall:
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	DESTDIR="$$scratch" cmake --install '$(INSTALL_FROM)' --prefix '$(PREFIX)' >/dev/null && \
	cd "$$scratch" && \
	find . ! -type d | while IFS= read -r f; do rm -f '$(DESTDIR)'"$${f#.}"; done && \
	find . -depth -type d -path '*/nobrak2*' | while IFS= read -r d; do \
	  rmdir '$(DESTDIR)'"$${d#.}" 2>/dev/null || true; done

# The Debian package from the same install rules: build/deb/package/nobrak2_<version>_<arch>.deb,
# built with Debian's hardening flags.
deb:
	$(OWNER_CHECK)
	@tools/deps.sh --deb --for deb
	cmake -S . -B $(BUILD)/deb $(GEN) -DCMAKE_BUILD_TYPE=Release -DNOBRAK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(BUILD)/deb -j $(JOBS)
	cd $(BUILD)/deb && cpack -G DEB
	@ls $(BUILD)/deb/package/*.deb

clean:
	rm -rf $(BUILD)

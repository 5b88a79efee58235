# Thin wrapper around CMake and CTest.
BUILD      ?= build
JOBS       ?= $(shell nproc)
GEN        := -G Ninja

# make install: the program and its manual page, below DESTDIR when given (staged installs).
PREFIX     ?= /usr/local
BINDIR     ?= $(PREFIX)/bin
MANDIR     ?= $(PREFIX)/share/man
PROGRAM    ?= $(BUILD)/release/nobrak2
MANPAGE    := docs/nobrak2.1

.PHONY: all deps deps-archivers check demo bench fuzz install uninstall clean

all:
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
check: deps
	tools/check_layers.sh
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

install: all
	install -d '$(DESTDIR)$(BINDIR)' '$(DESTDIR)$(MANDIR)/man1'
	install -m 755 '$(PROGRAM)' '$(DESTDIR)$(BINDIR)/nobrak2'
	install -m 644 '$(MANPAGE)' '$(DESTDIR)$(MANDIR)/man1/nobrak2.1'

uninstall:
	rm -f '$(DESTDIR)$(BINDIR)/nobrak2' '$(DESTDIR)$(MANDIR)/man1/nobrak2.1'

clean:
	rm -rf $(BUILD)

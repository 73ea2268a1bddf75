# make test   install what is missing, build, run every test, replay the fuzz seeds, fuzz briefly
# make run    install what is missing, build, start the program
# make test-asan / test-tsan   the tests under AddressSanitizer+UBSan / ThreadSanitizer (all but
#             the real window)
# make bench  the benchmarks;  make fuzz  the fuzzers for longer
# Each test has a time limit and a label (unit, peer, gui, window): `ctest -L unit` in a build
# folder runs the quick in-process ones.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10
CMAKE_FLAGS ?=

.PHONY: setup build check test test-asan test-tsan build-asan build-tsan check-asan check-tsan bench fuzz \
	fuzz-build fuzz-check run clean

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

# The tests of the main build alone. Skipped tests are counted and their reasons printed; under
# CI=true a skipped test of the real window fails the run.
check:
	bash scripts/run-ctest build --output-on-failure -j$(JOBS)

test: build fuzz-build
	$(MAKE) --no-print-directory check fuzz-check

test-asan: build-asan
	$(MAKE) --no-print-directory check-asan

test-tsan: build-tsan
	$(MAKE) --no-print-directory check-tsan

build-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)

build-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON $(CMAKE_FLAGS)
	cmake --build build-tsan -j$(JOBS)

# Leak checking is on for everything but the real window (Mesa's drivers leak).
check-asan:
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  bash scripts/run-ctest build-asan --output-on-failure -j$(JOBS) -LE window

check-tsan:
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  bash scripts/run-ctest build-tsan --output-on-failure -j$(JOBS) -LE window

bench: build
	build/bench/orvane_bench --benchmark_min_time=0.2

fuzz-build: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build build-fuzz -j$(JOBS)

# Every seed (and every input that once crashed a target) replayed, then each target for FUZZ_SECONDS.
fuzz-check:
	cd build-fuzz && ctest --output-on-failure -j$(JOBS)
	bash scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

run: build
	build/orvane-chatbox

fuzz: fuzz-build
	bash scripts/run-fuzzers build-fuzz 300

clean:
	rm -rf build build-asan build-tsan build-fuzz

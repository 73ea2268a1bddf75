# make test   install what is missing, build, run every test (and each fuzzer briefly)
# make run    install what is missing, build, start the program
# make test-asan / test-tsan   the tests under AddressSanitizer+UBSan / ThreadSanitizer
# make bench  the benchmarks;  make fuzz  the fuzzers for longer
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10
CMAKE_FLAGS ?=

.PHONY: setup build test test-asan test-tsan bench fuzz fuzz-build run clean

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

test: build fuzz-build
	cd build && ctest --output-on-failure -j$(JOBS) --timeout 600
	bash scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

test-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 900 -E '^gui_window\.'

test-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON $(CMAKE_FLAGS)
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j$(JOBS) --timeout 900 -E '^gui_window\.'

bench: build
	build/bench/orvane_bench --benchmark_min_time=0.2

fuzz-build: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build build-fuzz -j$(JOBS)

run: build
	build/orvane-chatbox

fuzz: fuzz-build
	bash scripts/run-fuzzers build-fuzz 300

clean:
	rm -rf build build-asan build-tsan build-fuzz

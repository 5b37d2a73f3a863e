# Thin wrapper over CMake. `make run` installs what building needs, builds the
# program alone and starts it with its default home; `make test` installs what
# the tests need, builds everything and runs every test, once in a normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.

BUILD ?= build
SANITIZE_BUILD ?= build-san
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CONFIGURE = cmake -S . -G Ninja -Wno-dev

.PHONY: all run test bench build build-san deps-run deps-test deps-bench clean

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

deps-bench:
	@tools/install-deps.sh bench

# The program alone: an unconfigured build is configured without tests and
# benchmarks, its output kept in a log unless it fails.
run: deps-run
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  echo "Configuring $(BUILD)/ (log in $(BUILD)/configure.log)"; mkdir -p $(BUILD); \
	  $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DROSTERIX_TESTS=OFF -DROSTERIX_BENCHMARKS=OFF >$(BUILD)/configure.log 2>&1 \
	    || { cat $(BUILD)/configure.log; rm -f $(BUILD)/build.ninja; exit 1; }; \
	fi
	@cmake --build $(BUILD) -j $(JOBS) --target rosterix
	$(BUILD)/rosterix

# Everything, with tests and benchmarks switched on (again) in a build `make
# run` configured without them.
build: deps-test
	@grep -qs '^ROSTERIX_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt \
	  && grep -qs '^ROSTERIX_BENCHMARKS:BOOL=ON' $(BUILD)/CMakeCache.txt \
	  && [ -f $(BUILD)/build.ninja ] \
	  || $(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROSTERIX_TESTS=ON -DROSTERIX_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

build-san: deps-test
	@[ -f $(SANITIZE_BUILD)/build.ninja ] \
	  || $(CONFIGURE) -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DROSTERIX_SANITIZE=ON -DROSTERIX_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test: build build-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^terminal\.'

# The figures of benchmarks/README.md: the Google benchmarks, then the
# measurements from outside against the peer address book and ncurses alone.
bench: deps-bench build
	for b in record_cache record_entry sort extract_list print; do \
	  $(BUILD)/benchmarks/rosterix_$${b}_bench --benchmark_repetitions=5 \
	    --benchmark_report_aggregates_only=true || exit 1; \
	done
	benchmarks/outside/startup.py $(BUILD)/rosterix 21
	benchmarks/outside/commands.py $(BUILD)/rosterix 41
	benchmarks/outside/sort_instructions.py $(BUILD)/benchmarks/rosterix_sort_bench
	benchmarks/outside/screen_flush.py $(BUILD)/benchmarks/rosterix_screen_flush
	benchmarks/outside/syscalls.py $(BUILD)/rosterix $(BUILD)/benchmarks/rosterix_call_floor

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

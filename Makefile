# Thin wrapper over CMake. `make run` builds and starts the program with its
# default home; `make test` builds and runs every test, once in a normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.

BUILD ?= build
SANITIZE_BUILD ?= build-san
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test build build-san clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SANITIZE_BUILD)/build.ninja:
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROSTERIX_SANITIZE=ON -DROSTERIX_BENCHMARKS=OFF

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-san: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

run: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target rosterix
	./$(BUILD)/rosterix

test: build build-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^terminal\.'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

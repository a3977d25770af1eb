# The project's commands. `make test` and `make run` work on a fresh Debian
# machine: they install what is missing first.

SANITIZE ?= 0
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS += -DDALU_SANITIZE=ON
else
BUILD_DIR ?= build
endif

.PHONY: all deps configure build test run screenshots bench fuzz clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 600

# The configuration program on a demo program directory with a simulated
# controller as COM1 (or on DALU_PROGRAM_DIR when it is set).
run: build
	@scripts/demo run $(BUILD_DIR)

# The pictures of the windows: the tests with windows save theirs, then the
# real cordalu runs under Xvfb on the demo directory with the server's
# window shown. All of them end up in $(BUILD_DIR)/screenshots.
screenshots: build
	@cd $(BUILD_DIR) && ctest -j $(JOBS) -L windows --output-on-failure --timeout 600
	@scripts/demo screenshot $(BUILD_DIR)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DDALU_BENCH=ON -DDALU_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b" || exit 1; }; done; true

fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDALU_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/bin/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  corpus=build-fuzz/corpus/$$(basename $$f); mkdir -p $$corpus; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=build-fuzz/ $$corpus; \
	done

clean:
	rm -rf build build-sanitize build-bench build-fuzz

# Vorquell: `make run` installs what is missing, builds and starts the program;
# `make test` installs what is missing, builds and runs every test (end-to-end ones included);
# `make stress` runs the suite 5 times with ctest -j $(nproc), then the end-to-end tests 3 times
# on one core, and stops at the first red run.
# `make sanitize` builds with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan) and
# runs the unit tests and the intake fuzz entries there.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)
# ON turns compiler warnings into errors (CI does).
WERROR ?= OFF
# OFF compiles without debug information: a smaller, quicker build (CI does); LINES keeps only
# the line tables (-g1).
DEBUG_INFO ?= ON
# The sanitizer build's: its reports name functions, files and lines, for which -g1 is enough.
SANITIZE_DEBUG_INFO ?= LINES
# ON parses the Qt, standard and GoogleTest headers once per build (cmake/VorquellPch.cmake). Off:
# loading the large precompiled header costs each file about what parsing its own includes does.
PCH ?= OFF
# O1 compiles in less time than O2 (CI does); the program and the benchmarks want O2.
OPTIMIZE ?= O2
# ON compiles each library and test binary in batches of UNITY_BATCH files (cmake/VorquellUnity.cmake):
# a whole build in much less time (CI does), an incremental one in more.
UNITY ?= OFF
UNITY_BATCH ?= 8
# Test binaries the sanitizer run builds and runs (ctest names); empty means every unit test.
SANITIZE_TESTS ?=
# ON also builds and runs the intake fuzz entries in the sanitizer run when SANITIZE_TESTS names
# only some tests (an empty list runs them anyway).
SANITIZE_FUZZ ?= ON
sanitize_targets = $(strip $(SANITIZE_TESTS) $(if $(filter ON,$(SANITIZE_FUZZ)),intake_fuzz))
sanitize_names = $(strip $(SANITIZE_TESTS) $(if $(filter ON,$(SANITIZE_FUZZ)),fuzz_intake_.*))

.PHONY: all setup configure build test stress bench run clean sanitize

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORQUELL_WERROR=$(WERROR) \
		-DVORQUELL_DEBUG_INFO=$(DEBUG_INFO) -DVORQUELL_PCH=$(PCH) \
		-DVORQUELL_OPTIMIZE=$(OPTIMIZE) -DVORQUELL_UNITY=$(UNITY) -DVORQUELL_UNITY_BATCH=$(UNITY_BATCH) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

stress: build
	@bash scripts/stress.sh $(BUILD_DIR)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vorquell
	@exec $(BUILD_DIR)/src/app/vorquell

# Unit tests (and fuzz seeds) only: the end-to-end tests drive real X servers and sound servers,
# whose client libraries are not built with the sanitizers.
sanitize: setup
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORQUELL_SANITIZE=ON -DVORQUELL_DEBUG_INFO=$(SANITIZE_DEBUG_INFO) \
		-DVORQUELL_BUILD_BENCH=OFF -DVORQUELL_WERROR=$(WERROR) -DVORQUELL_PCH=$(PCH) \
		-DVORQUELL_UNITY=$(UNITY) -DVORQUELL_UNITY_BATCH=$(UNITY_BATCH) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) $(if $(SANITIZE_TESTS),--target $(sanitize_targets))
	@cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L '^(unit|fuzz)$$' \
		$(if $(SANITIZE_TESTS),-R '^($(subst $(eval) ,|,$(sanitize_names)))$$')

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

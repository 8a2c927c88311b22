# Vorquell: `make run` installs what is missing, builds and starts the program;
# `make test` installs what is missing, builds and runs every test (end-to-end ones included).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test bench run clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@# Globbed sources: make moc rescan, or a header added since the last build is missed.
	@find $(BUILD_DIR) -path '*_autogen/timestamp' -delete 2>/dev/null || true

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vorquell
	@exec $(BUILD_DIR)/src/app/vorquell

clean:
	@rm -rf $(BUILD_DIR)

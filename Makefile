# The two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: run test build deps configure bench format clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j2

run: build
	@$(BUILD_DIR)/src/loomwell

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

# Start-up benchmark, under Xvfb with the xcb platform (BENCH_PLATFORM=offscreen for the software
# renderer). Runtime and cache folders are throw-away; BENCH_ARGS goes to Google Benchmark.
bench: build
	@scratch="$$(mktemp -d -t loomwell-bench.XXXXXX)" && chmod 700 "$$scratch" && \
	trap 'rm -rf "$$scratch"' EXIT && platform="$(BENCH_PLATFORM)" && \
	XDG_RUNTIME_DIR="$$scratch" XDG_CACHE_HOME="$$scratch/cache" \
	QT_QPA_PLATFORM="$${platform:-xcb}" \
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/bench/startup_bench $(BENCH_ARGS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)

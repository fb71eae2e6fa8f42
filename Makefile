# The two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: run test sanitize build deps configure package bench fuzz format clean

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

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of
# its own; a finding fails its test (the runner sets the sanitizers' options).
SANITIZE_DIR ?= build-sanitize
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DLOOMWELL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j2
	@scripts/run-tests.sh $(SANITIZE_DIR)

# The Debian package (packaging/CMakeLists.txt): the app, loomwell-cli, launcher entry, icons and
# AppStream metadata, stripped of the build's debug info.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
	@echo "package: $$(ls -t $(BUILD_DIR)/loomwell_*.deb | head -n 1)"

# Start-up benchmark, under Xvfb with the xcb platform (BENCH_PLATFORM=offscreen for the software
# renderer). Runtime and cache folders are throw-away; BENCH_ARGS goes to Google Benchmark.
bench: build
	@scratch="$$(mktemp -d -t loomwell-bench.XXXXXX)" && chmod 700 "$$scratch" && \
	trap 'rm -rf "$$scratch"' EXIT && platform="$(BENCH_PLATFORM)" && \
	XDG_RUNTIME_DIR="$$scratch" XDG_CACHE_HOME="$$scratch/cache" \
	QT_QPA_PLATFORM="$${platform:-xcb}" \
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/bench/startup_bench $(BENCH_ARGS)

# libFuzzer targets of the file readers (clang; not part of `make test`). Each runs for
# FUZZ_SECONDS on a corpus seeded from the shared fixtures; findings land in build-fuzz/.
FUZZ_SECONDS ?= 300
FUZZ_FIXTURES ?= $(abspath ../shared/fixtures)
fuzz:
	@CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j2
	@scripts/run-fuzzers.sh build-fuzz "$(FUZZ_FIXTURES)" $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)

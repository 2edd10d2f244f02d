# The two commands of the README: `make play` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps build game bench bench-window sanitize fuzz crash-test package install-check clean

# What scripts/install-deps.sh installs: the game and the tests, or the game alone for `make play`.
DEPS_TASKS ?= play test
deps:
	@scripts/install-deps.sh $(DEPS_TASKS)

# Order-only: the packages are checked every time, but their check never makes the configuration stale.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# Configured again, so that tools installed since a `make play` (the validators the tests look for) are found.
build: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only the game and what it starts with (its generated sounds; the rest of its assets are read from assets/).
game play: DEPS_TASKS = play
game: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target snowlane

play: game
	@scripts/play.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/snowlane_bench --benchmark_min_time=0.2

# The windowed game under a private Xvfb at three window sizes, both renderers, the heap allocations of its run
# frames, then the paced ten-minute sessions (frames over 16.7 and 33 ms and where they fell) and a headless hour of
# play. SESSION_SECONDS=60 shortens the sessions; SESSION_PARALLEL=1 runs them at once.
bench-window: build
	bench/window_bench.sh $(BUILD)

sanitize: deps
	cmake -S . -B build-asan -G Ninja -DSNOWLANE_SANITIZE=ON -DSNOWLANE_WERROR=ON -DSNOWLANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS each, all at once, in build-fuzz (clang).
FUZZ_SECONDS ?= 300
fuzz:
	@scripts/install-deps.sh fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

# Kills the saving game KILLS times at random moments and checks the preferences after each kill.
KILLS ?= 500
crash-test: build
	python3 tools/crash_test.py --game $(BUILD)/snowlane --kills $(KILLS)

# Installs the build into a temporary prefix and starts the installed game headless.
install-check: build
	scripts/check-install.sh $(BUILD)

# A Debian package of a hardened release build, checked with lintian: build-package/snowlane_<version>_<arch>.deb.
# PACKAGE_FLAGS: e.g. -DSNOWLANE_MAINTAINER="Name <address>" -DSNOWLANE_HOMEPAGE=https://...
PACKAGE_FLAGS ?=
package:
	@scripts/install-deps.sh package
	JOBS=$(JOBS) scripts/package.sh $(PACKAGE_FLAGS)

clean:
	rm -rf $(BUILD) build-asan build-package build-fuzz

# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: all setup core test-core native windows linux fuzzers bench-build test test-native test-linux test-deb test-fuzz test-windows test-bench bench fuzz dist deb run clean

all: native linux windows

setup:
	@scripts/setup

# Each preset configures its own folder, build/<preset>/.
build/%/build.ninja:
	cmake --preset $*

# The portable core, the emulation, the tools and their tests, without hidapi or umockdev:
# the quick loop.
core: build/core/build.ninja
	cmake --build --preset core -j $(JOBS)

test-core: core
	ctest --preset core -j $(JOBS)

native: setup build/native/build.ninja
	cmake --build --preset native -j $(JOBS)

# The shipped binaries land in build/win32/ (for 32-bit callers) and build/win64/ (x64).
windows: setup build/win32/build.ninja build/win64/build.ninja
	cmake --build --preset win32 -j $(JOBS)
	cmake --build --preset win64 -j $(JOBS)

test-native: native
	ctest --preset native -j $(JOBS)

# libtessel.so (build/linux/, installable with cmake --install build/linux), tested over
# the real hidapi against devices mocked with umockdev.
linux: setup build/linux/build.ninja
	cmake --build --preset linux -j $(JOBS)

test-linux: linux
	ctest --preset linux -j $(JOBS)

# The Debian packages (docs/packages.md), in build/deb/<arch>/ with lintian's report and
# their sizes: this machine's architecture, or ARCH=arm64 / ARCH=armhf cross-built. Only
# the packaging tools and the Linux build dependencies are needed, not scripts/setup's all.
ARCH ?= $(shell dpkg --print-architecture)
deb:
	JOBS=$(JOBS) scripts/make-deb $(ARCH)

# The packages for every architecture, built again and proved in fresh roots (the deb list).
test-deb: linux
	ctest --preset deb -j $(JOBS)

# The libFuzzer targets (clang, sanitizers on): make test replays each corpus and fuzzes a
# few seconds per target; make fuzz runs them all at once for FUZZ_SECONDS (default an hour).
fuzzers: setup build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

test-fuzz: fuzzers
	ctest --preset fuzz -j $(JOBS)

fuzz: fuzzers
	scripts/fuzz-long

# The Wine tests run on a virtual display when there is none: the 32-bit list, then the x64
# one, each in its own prefix. A list's first and last tests start and end its prefix's
# wineserver and helpers, so nothing outlives the run.
# The Wine lists also drive the Win32 backend against a board mocked by the Linux build's
# mocked-board.
test-windows: windows linux
	status=0; \
	scripts/with-display ctest --preset win32 -j $(JOBS) || status=1; \
	scripts/with-display ctest --preset win64 -j $(JOBS) || status=1; \
	exit $$status

# Each benchmark once, so that the suite keeps building and running; no time is judged.
bench-build: setup build/bench/build.ninja
	cmake --build --preset bench -j $(JOBS)

test-bench: bench-build
	ctest --preset bench

# Every list, each to its end whatever the others did, then one line per list, the total
# and the failing tests by name; each list's output is in build/test-logs/.
test: native linux fuzzers windows bench-build
	@JOBS=$(JOBS) scripts/test-lists native linux deb fuzz win32 win64 bench

# The benchmarks in full (Release, no sanitizers), then the instructions per transfer
# counted by callgrind. docs/performance.md records a run.
bench: setup build/bench/build.ninja
	cmake --build --preset bench -j $(JOBS)
	build/bench/bench/library_bench
	build/bench/bench/panel_actions_bench
	build/bench/bench/panel_refresh_bench
	build/bench/bench/replay_bench
	bench/python_overhead build/bench/bench 200000
	bench/instructions build/bench/bench/transfer_calls

# The downloads, in build/dist/: morvel-<version>-windows.zip with a folder per Windows
# architecture and, apart from it, morvel-<version>-virtual-board.zip. The same commit
# gives the same bytes.
dist: windows
	scripts/make-dist build/dist build/win32 build/win64

# morvel.exe under Wine with the virtual board (a scripted session on Xvfb when there is
# no display, pictures in build/run/); BOARD=real: the real tessel.dll and a board. It
# builds only the programs it runs, and shows the build's output only when it fails.
BOARD ?= virtual
run: setup
	@JOBS=$(JOBS) scripts/build-for-run $(BOARD)
	scripts/run-virtual $(BOARD)

clean:
	rm -rf build

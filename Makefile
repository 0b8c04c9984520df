# make       installs what is missing, builds the game and its data files
# make run   the same, then starts it
# make test  the same set-up, builds everything, then every test
#
# make test-sanitize    every test and a soak of random matches with the address and
#                       undefined-behaviour checks, in a debug build (assertions on)
# make test-clang       every test built with clang
# make test-determinism the same input gives the same trace from every build
# make fuzz             the fuzz targets, FUZZ_SECONDS each (clang)
# make deb              the Debian package fudbal_<version>_<arch>.deb, checked by lintian
# make web              the game as a web page in $(WEB_BUILD)/site (Emscripten)
# make test-web         that page in a headless chromium against the native game, and as
#                       fudbal --host serves it, under its headers
# make windows          fudbal-<version>-windows-x86_64.zip, cross-built with mingw-w64
#                       on Debian's library sources ($(WINDOWS_BUILD))
# make test-windows     that build under Wine: the native traces, sound, pictures and window
# Without a target, the game is built: a first make does something a player sees.
.DEFAULT_GOAL := game
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
WEB_BUILD ?= build-web
WINDOWS_BUILD ?= build-windows
# Minutes of play for each of the soak's 16 runs, and the least number of
# matches they must add up to.
SOAK_MINUTES ?= 25
SOAK_MATCHES ?= 200
FUZZ_SECONDS ?= 60
# Warnings stop these builds (a plain cmake build only reports them).
WERROR ?= ON
# The checks stop a program at its first report.
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
               UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
# A game in a real window loads the system's GL driver (Mesa's, under Xvfb)
# and SDL's D-Bus connection, whose allocations at exit are reported as
# leaks from a library already unloaded, so that no suppression can name
# them: the tests of the real program in a window (a game, the window's own
# keys, its close from every state, a network game in two windows, a window
# stopped by a signal) are checked for everything but leaks.
WINDOW_TESTS = WindowGame|WindowKeys|WindowClose|NetworkWindows|StoppedWindow
SANITIZE_ENV_NO_LEAKS = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0 \
                        UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# Debian / Ubuntu packages the build and the tests need.
PACKAGES = cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libenet-dev libsodium-dev libwebsockets-dev \
           libgtest-dev libgmock-dev \
           libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils openbox sox clang libclang-rt-dev llvm libmpfr-dev libfmt-dev \
           emscripten node-acorn

# The web page is built by Emscripten (in PACKAGES, so that every test run
# checks the browser build too), whose JavaScript optimiser needs acorn:
# Debian's node-acorn installs it where this node does not look by itself.
# The page's test needs a chromium and a Firefox ESR, driven by puppeteer-core (npm).
WEB_TEST_PACKAGES = chromium firefox-esr
EM_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web test-web windows test-windows
.PHONY: run test deps configure build game clean asan-build clang-build test-sanitize test-clang test-determinism fuzz deb

deps:
	@missing=""; \
	if command -v dpkg-query >/dev/null 2>&1; then \
	  for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	  done; \
	  if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    if [ "$$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi; \
	    $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y $$missing; \
	  fi; \
	else \
	  echo "This is not Debian or Ubuntu. Install: CMake 3.25 or newer, Ninja, a C++20 compiler, pkg-config,"; \
	  echo "SDL2 (development files), libpng (development files), ENet (development files), libwebsockets (development files), GoogleTest with GoogleMock,"; \
	  echo "Google Benchmark, MPFR and {fmt} (development files), Xvfb, xdotool, xwd and SoX, and for the checking builds clang with its"; \
	  echo "sanitizer run-times and llvm-symbolizer; then run make again."; \
	  command -v cmake >/dev/null && command -v pkg-config >/dev/null && pkg-config --exists sdl2 libpng libenet libsodium libwebsockets || exit 1; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DFUDBAL_WERROR=$(WERROR) \
	  -DFUDBAL_TESTS=ON -DFUDBAL_BENCH=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what a game needs: the program, its window program and the data
# files; the tests, tools and benchmarks wait for make test. A player's
# first make run installs only the game's packages, not the compilers and
# Emscripten of the tests (some 1.5 GB): a first build folder is made
# without the tests, which make test adds, and make run keeps them there.
GAME_PACKAGES = cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libenet-dev libsodium-dev libwebsockets-dev \
                libfmt-dev
game:
	@$(MAKE) --no-print-directory deps PACKAGES="$(GAME_PACKAGES)"
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DFUDBAL_WERROR=$(WERROR) \
	  $$([ -f $(BUILD)/CMakeCache.txt ] || echo -DFUDBAL_TESTS=OFF -DFUDBAL_BENCH=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target fudbal

run: game
	cd $(BUILD)/data && ../fudbal

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DFUDBAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DFUDBAL_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-sanitize: asan-build
	$(SANITIZE_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '$(WINDOW_TESTS)'
	$(SANITIZE_ENV_NO_LEAKS) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -R '$(WINDOW_TESTS)'
	tests/soak/run_soak.sh $(ASAN_BUILD) $(SOAK_MINUTES) $(SOAK_MATCHES)

clang-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFUDBAL_WERROR=$(WERROR)
	cmake --build $(CLANG_BUILD) -j $(JOBS)

test-clang: clang-build
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS)

# gcc optimised ($(BUILD)), gcc without optimisation and with assertions
# ($(ASAN_BUILD)), clang optimised ($(CLANG_BUILD)); then a game played in
# the window under Xvfb against its recording played back headless.
test-determinism: build asan-build clang-build
	$(SANITIZE_ENV) tests/determinism/check.sh $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD)
	tests/determinism/window_replay.sh $(BUILD)

fuzz: deps
	@if [ ! -x tests/fuzz/run_fuzzers.sh ]; then echo "no fuzz targets (tests/fuzz/run_fuzzers.sh)"; exit 0; fi; \
	set -e; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DFUDBAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUDBAL_WERROR=$(WERROR) \
	  -DFUDBAL_TESTS=OFF -DFUDBAL_BENCH=OFF; \
	cmake --build $(FUZZ_BUILD) -j $(JOBS); \
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The package is built as a distribution builds it: optimised, with its
# hardening flags, warnings reported but stopping nothing; installed under
# /usr with the program among the games, with the page a host serves when
# make web has built it. lintian's errors fail the target.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: PACKAGES = cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libfmt-dev libenet-dev libsodium-dev \
  libwebsockets-dev dpkg-dev \
  file lintian appstream
deb: deps
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFUDBAL_WERROR=OFF \
	  -DFUDBAL_TESTS=OFF -DFUDBAL_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
	  -DFUDBAL_INSTALL_DATADIR=share/games/fudbal -DCMAKE_INSTALL_LIBEXECDIR=lib/games \
	  -DCMAKE_C_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  -DFUDBAL_SITE_DIR=$$([ -f $(WEB_BUILD)/site/index.html ] && echo $(abspath $(WEB_BUILD))/site)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	set -e; version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(DEB_BUILD)/CMakeCache.txt); \
	deb=fudbal_$${version}_$$(dpkg --print-architecture).deb; \
	(cd $(DEB_BUILD) && cpack -G DEB) && mv $(DEB_BUILD)/$$deb . && lintian --fail-on error $$deb

clean:
	rm -rf $(BUILD)

# The data files are made by the native build's tools, then packed with
# the page. libsodium (the network game's keys and seals) is built by
# Emscripten from Debian's source package, once per version, into
# $(WEB_BUILD)/libraries; its configure script is made as for Windows.
WEB_PACKAGES = dpkg-dev autoconf automake libtool
web: configure
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	cmake --build $(BUILD) -j $(JOBS) --target data
	$(EM_ENV) JOBS=$(JOBS) packaging/web/build_libsodium.sh $(WEB_BUILD)/libraries-work $(WEB_BUILD)/libraries
	$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFUDBAL_WERROR=$(WERROR) \
	  -DFUDBAL_WEB_DATA=$(abspath $(BUILD))/data -DFUDBAL_WEB_LIBRARIES=$(abspath $(WEB_BUILD))/libraries
	$(EM_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page is in $(WEB_BUILD)/site; to play: python3 -m http.server -b 127.0.0.1 -d $(WEB_BUILD)/site 8000"

test-web: build web
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_TEST_PACKAGES)"
	@command -v npm >/dev/null || { echo "test-web needs Node.js with npm"; exit 1; }
	cd tests/web && npm ci --no-audit --no-fund
	node tests/web/browser_test.mjs $(WEB_BUILD)/site $(BUILD)
	node tests/web/host_page.mjs $(WEB_BUILD)/site $(BUILD)
	node tests/web/page_link_test.mjs $(WEB_BUILD)/site
	node tests/web/net_test.mjs $(WEB_BUILD)/site $(BUILD)
	node tests/web/window_picture_test.mjs $(WEB_BUILD)/site $(BUILD)

# The Windows program, cross-built: the libraries from Debian's source
# packages (built once per version into $(WINDOWS_BUILD)/libraries), the
# data files and the icon from the native build's tools, the zip by CPack.
# autoconf, automake and libtool make libsodium's configure script, as
# Debian's own build of it does.
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev autoconf automake libtool
WINDOWS_TOOLCHAIN = $(abspath packaging/windows/toolchain.cmake)
windows: game
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"
	cmake --build $(BUILD) -j $(JOBS) --target data icon
	JOBS=$(JOBS) packaging/windows/build_libraries.sh $(WINDOWS_BUILD)/libraries-work $(WINDOWS_BUILD)/libraries
	cmake -S . -B $(WINDOWS_BUILD)/fudbal -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DFUDBAL_WERROR=$(WERROR) -DFUDBAL_TESTS=OFF -DFUDBAL_BENCH=OFF \
	  -DFUDBAL_WINDOWS_LIBRARIES=$(abspath $(WINDOWS_BUILD))/libraries -DFUDBAL_NATIVE_BUILD=$(abspath $(BUILD))
	cmake --build $(WINDOWS_BUILD)/fudbal -j $(JOBS)
	set -e; version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WINDOWS_BUILD)/fudbal/CMakeCache.txt); \
	zip=fudbal-$${version}-windows-x86_64.zip; \
	(cd $(WINDOWS_BUILD)/fudbal && cpack -G ZIP >/dev/null) && mv $(WINDOWS_BUILD)/fudbal/$$zip . && ls -l $$zip

# Wine's files (WINEPREFIX) stay in the build folder; its server is ended
# whatever the checks give.
test-windows: windows
	@$(MAKE) --no-print-directory deps PACKAGES="xvfb xauth xdotool x11-apps"
	cmake --build $(BUILD) -j $(JOBS) --target random_script
	tests/windows/check.sh $(BUILD) $(WINDOWS_BUILD)/fudbal

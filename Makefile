# make run   installs what is missing, builds, makes the data files, starts the game
# make test  the same set-up, then every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian / Ubuntu packages the build and the tests need.
PACKAGES = cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
           libbenchmark-dev xvfb xauth xdotool x11-apps sox

.PHONY: run test deps build clean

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
	  echo "SDL2 (development files), libpng (development files), GoogleTest with GoogleMock,"; \
	  echo "Google Benchmark, Xvfb, xdotool, xwd and SoX; then run make again."; \
	  command -v cmake >/dev/null && command -v pkg-config >/dev/null && pkg-config --exists sdl2 libpng || exit 1; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/data && ../fudbal

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

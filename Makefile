# Two entry points that work from a fresh clone on Debian 12 as root: `make test` and `make demo`.
BUILD ?= build
SAN_BUILD ?= build-asan
GENERATOR := Ninja
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo asan screenshots clean

all: build

# Installs only what is missing, so repeated runs stay fast and need no network.
deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only the demo and the bundles it loads; the tests and benchmarks are left for `make test`.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target tarn_demo
	$(BUILD)/demo/tarn_demo

# Every window and dialog of the programs as PNG files in $(BUILD)/screenshots.
screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target screenshots

# Address and undefined-behaviour sanitizers over the whole suite.
asan: deps
	@[ -f $(SAN_BUILD)/build.ninja ] || cmake -S . -B $(SAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)

# Entry points that work from a fresh clone on Debian 12 as root: `make test`, `make demo` and `make studio`.
BUILD ?= build
SAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
GENERATOR := Ninja
# xvfb, the X platform plug-in and libxcb's headers: the end-to-end run of the programs under a private X server.
PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-tools-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
	xvfb qt6-qpa-plugins libxcb1-dev ccache libicu-dev
# clang 14 and its runtimes (libFuzzer, the sanitizers) as Debian 12 ships them.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
JOBS ?= $(shell nproc)

.PHONY: all deps fuzz-deps configure build test demo studio asan tsan fuzz-build fuzz-seeds screenshots clean

all: build

# Installs only what is missing of the packages given, so repeated runs stay fast and need no network.
install_missing = @missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

deps:
	$(call install_missing,$(PACKAGES))

fuzz-deps: deps
	$(call install_missing,$(FUZZ_PACKAGES))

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

# The connection manager and the programs it launches on one simulated studio, served by the simulator daemon
# (README, "The suite on one studio"). Needs a display, which is checked before anything is built.
studio:
	@tools/studio.sh --check-display
	$(MAKE) build
	tools/studio.sh $(BUILD)

# Every window and dialog of the programs as PNG files in $(BUILD)/screenshots.
screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target screenshots

# Address and undefined-behaviour sanitizers over the whole suite; leaks inside system libraries are left out
# (tools/sanitizers/lsan.supp).
asan: deps
	@[ -f $(SAN_BUILD)/build.ninja ] || cmake -S . -B $(SAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizers/lsan.supp ctest --output-on-failure -j $(JOBS)

# The thread sanitizer over the tests whose threads hand work to each other (TSAN_TESTS, a ctest name pattern):
# the connection manager's core, its controller, its loading worker on fakes and on simulated studios (where the
# WV9's host reports wait on the main thread while the worker has the enabler's objects), the rate window's reloads
# through that worker and the preferences it shares with the main thread; the WV9 transporter's polling and
# receive threads on the simulated board; the async library's threads, queues and timers; the shared
# studio's daemon serving on its own thread and the IOKit stand-in's link to it; the MIDI driver's flow; the
# patchbay's documents on the simulated studio, whose Apply and Update move the progress bar from a thread of their
# own; the enabler's bus managers and readings of the network, whose bus changes wait on the main thread while a
# worker has the objects and which the worker hears from the bus, by default.
TSAN_TESTS ?= (^|/)(Core(Test|NextAction|LoadFailure|LoadRefused)|Studio(Core|Controller)Test|Controller(Test|Start|Validation|LaunchItems|Launch)|WindowsTest|RateWindow(Opening|Refused)|PreferenceTest|OtherStudiosTest|WV9(SerialLink|BoardReset|HostReports|GivingTheBoardUp)|ComSingleEvent|CriticalSection|Interlocked|QueueWorker|Thread|ThreadPriority|Timer|RemoteLink(Alone|Test|Views|Patience)|RemoteDevice|SimServerTest|DaemonProcessTest|ClientLimits|ClientResources|ClientResourcesInOrder|MIDIFlow|MIDIDriver|Document(Studio|Files|MainWindow)|ClockStateAlert|PatchbayStudioRun|Patience|BusManagerDeviceMap|NetworkSendingOfEachFamily|BusResetAtARateChange)\.
# Only the test programs that hold those tests are built (TSAN_TARGETS; empty builds everything).
TSAN_TARGETS ?= manager_tests appkit_tests wv9_tests tarnasync_thread_tests fwsim_daemon_tests iokit_remote_link_tests \
	iokit_remote_device_tests mididriver_tests patchbay_document_tests patchbay_document_studio_tests \
	patchbay_document_window_tests patchbay_studio_run_tests enabler_bus_manager_tests enabler_streams_left_running_tests
tsan: deps
	@[ -f $(TSAN_BUILD)/build.ninja ] || cmake -S . -B $(TSAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) $(if $(strip $(TSAN_TARGETS)),--target $(TSAN_TARGETS))
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The programs, libraries and plug-ins under clang with the libFuzzer targets and the sanitizers, held to the same
# warnings as the gcc build. It only builds, and leaves the tests and benchmarks to the gcc build: the fuzz targets'
# seeds run as ordinary tests in `make test`. Compiled as sanitizer and fuzzing builds usually are, -O1 with line
# tables only (FUZZ_FLAGS): fast enough to fuzz, quicker to build than -O2 -g, and what the sanitizers report still
# names the file and line.
FUZZ_FLAGS := -O1 -g1 -DNDEBUG
fuzz-build: fuzz-deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(FUZZ_FLAGS)" \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTARN_FUZZ=ON -DTARN_SANITIZE=ON \
	  -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each libFuzzer target of the fuzz build run once over its seed corpus, under the address and undefined-behaviour
# sanitizers.
fuzz-seeds: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -R '_corpus$$'

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

# Front door: `make run`, `make test`, `make test-desktops`, `make bench`,
# `make screenshot`, `make package`, `make release`, `make windows`,
# `make test-windows`. CMake does the building; no target leaves anything in the clone but its build
# folders (ignored by git).
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
CMAKE_FLAGS ?=
# Suites run side by side: each starts its own X servers.
TEST_JOBS ?= $(shell nproc)

# CMake's own makes need not announce every folder they enter.
MAKEFLAGS += --no-print-directory

# The build folder configured with the settings $(1), then built: every
# target, or those in $(2). No target configures or builds otherwise.
configure = cmake -S . -B $(BUILD_DIR) $(1) $(CMAKE_FLAGS)
configure-and-build = $(call configure,$(1)) && \
	cmake --build $(BUILD_DIR) --parallel$(if $(2), --target $(2))

.PHONY: all build run test test-desktops bench screenshot package release release-check windows test-windows clean

all: build

# Running needs no test packages: the tests are left out of this build.
build:
	scripts/install-deps run
	$(call configure-and-build,-DBUILD_TESTING=OFF)

# Escape ends the demo with status 1, its normal quit: not an error here.
run: build
	@$(BUILD_DIR)/taravelle; status=$$?; [ $$status -eq 0 ] || [ $$status -eq 1 ] || exit $$status

test:
	scripts/install-deps test
	$(call configure-and-build,-DBUILD_TESTING=ON)
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(TEST_JOBS) \
	  --label-exclude 'windows|desktops'

# The program on Wayland desktops through Xwayland: weston, KWin, mutter.
test-desktops:
	scripts/install-deps test desktops
	$(call configure-and-build,-DBUILD_TESTING=ON)
	ctest --test-dir $(BUILD_DIR) --output-on-failure --label-regex desktops

# The bench needs the tests' support layer, not the tests (scripts/bench
# builds what it runs).
bench:
	scripts/install-deps bench
	$(call configure,-DTARAVELLE_BENCH=ON)
	scripts/bench $(BUILD_DIR)

# The window's and the question box's pictures in the build folder; the
# README's own only when named: `make screenshot SHOT=docs/taravelle.png
# QUESTION_SHOT=docs/question-box.png`.
SHOT ?= $(BUILD_DIR)/taravelle.png
QUESTION_SHOT ?= $(BUILD_DIR)/question-box.png
screenshot:
	scripts/install-deps screenshot
	$(call configure-and-build,-DBUILD_TESTING=ON,screenshot)
	scripts/screenshot $(BUILD_DIR) $(SHOT)
	scripts/screenshot --question $(BUILD_DIR) $(QUESTION_SHOT)

# The Debian source package and taravelle_<version>_amd64.deb, built by
# dpkg-buildpackage from debian/, in $(BUILD_DIR)/package.
package:
	scripts/install-deps package
	scripts/build-deb $(BUILD_DIR)/package

# dist/VERSION/: the source tarball, the Debian source package, the .deb
# for Debian 12 and for 13, the Windows zip and SHA256SUMS, each built in a
# bare root of its release (needs root). release-check also runs
# reprotest, piuparts and autopkgtest in those roots.
release:
	scripts/release

release-check:
	scripts/release --checks

# dist/taravelle-windows-x86_64.zip, cross-built with MinGW-w64.
windows:
	scripts/install-deps windows
	scripts/build-windows $(WINDOWS_BUILD_DIR) $(CMAKE_FLAGS)

# The Windows build and its scene tests, run under Wine.
test-windows:
	scripts/install-deps test windows
	TARAVELLE_WINDOWS_TESTS=1 scripts/build-windows $(WINDOWS_BUILD_DIR) $(CMAKE_FLAGS)
	$(call configure-and-build,-DBUILD_TESTING=ON \
	  -DTARAVELLE_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD_DIR))/taravelle)
	ctest --test-dir $(BUILD_DIR) --output-on-failure --label-regex windows

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) dist

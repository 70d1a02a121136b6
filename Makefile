# Front door: `make run`, `make test`, `make bench`. CMake does the building.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test bench screenshot package clean

all: build

# Running needs no test packages: the tests are left out of this build.
build:
	scripts/install-deps run
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel

run: build
	$(BUILD_DIR)/taravelle

test:
	scripts/install-deps test
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel
	ctest --test-dir $(BUILD_DIR) --output-on-failure

bench:
	scripts/install-deps bench
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel
	scripts/bench $(BUILD_DIR)

screenshot:
	scripts/install-deps screenshot
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel
	scripts/screenshot $(BUILD_DIR) docs/taravelle.png

# taravelle_<version>_amd64.deb in the build folder.
package: build
	scripts/install-deps package
	cd $(BUILD_DIR) && cpack

clean:
	rm -rf $(BUILD_DIR)

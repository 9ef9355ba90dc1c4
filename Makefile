# The two commands of the README: `make demo` and `make test`. Each sets up
# what is missing, builds, and runs.
JOBS ?= 2
BUILD ?= build
BUILD_WIN ?= build-win
CMAKE_FLAGS ?= -DPW_WERROR=ON

.PHONY: all setup build build-win test test-native test-win demo clean

all: build build-win

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# The Windows programs, cross-compiled; missing.cau comes from the native build.
build-win: build
	cmake -S . -B $(BUILD_WIN) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(BUILD_WIN) -j$(JOBS)
	cp $(BUILD)/missing.cau $(BUILD_WIN)/missing.cau

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-win: build-win
	ctest --test-dir $(BUILD_WIN) --output-on-failure

test: test-native test-win

demo: build build-win
	@bash scripts/demo.sh $(BUILD) $(BUILD_WIN)

clean:
	rm -rf $(BUILD) $(BUILD_WIN)

# The two commands of the README: `make demo` and `make test`. Each sets up
# what is missing, builds, and runs.
# Every processor by default; JOBS=2 (or any number) limits the builds and tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
BUILD_WIN ?= build-win
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
DIST ?= dist
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?= -DPW_WERROR=ON

.PHONY: all setup build build-win build-asan build-fuzz test test-native test-win test-asan \
        test-fuzz fuzz bench demo dist test-dist clean

all: build build-win

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# The Windows programs, cross-compiled; missing.cau comes from the native build.
# The toolchain file counts only when the tree is first configured (given again,
# cmake warns that it went unused).
build-win: build
	cmake -S . -B $(BUILD_WIN) $(CMAKE_FLAGS) \
	  $(if $(wildcard $(BUILD_WIN)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
	cmake --build $(BUILD_WIN) -j$(JOBS)
	cp $(BUILD)/missing.cau $(BUILD_WIN)/missing.cau

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-win: build-win
	ctest --test-dir $(BUILD_WIN) --output-on-failure

# The unit and command-line tests once more under AddressSanitizer and UBSan.
build-asan: setup
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_FLAGS) -DPW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_ASAN) -j$(JOBS)

test-asan: build-asan
	ctest --test-dir $(BUILD_ASAN) --output-on-failure -j$(JOBS)

# libFuzzer needs clang; its tree builds only the fuzz targets.
build-fuzz: setup
	CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(CMAKE_FLAGS) -DPW_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j$(JOBS)

# A few seconds per target over the seeds, so a crash found once stays fixed.
test-fuzz: build-fuzz
	ctest --test-dir $(BUILD_FUZZ) --output-on-failure

fuzz: build-fuzz
	cmake -S . -B $(BUILD_FUZZ) -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	ctest --test-dir $(BUILD_FUZZ) --output-on-failure
	cmake -S . -B $(BUILD_FUZZ) -DFUZZ_SECONDS=5

bench: build
	@bash bench/run.sh $(BUILD)

# The release archives in $(DIST)/, from the trees that the tests check.
dist: build-win
	@bash scripts/dist.sh $(BUILD) $(BUILD_WIN) $(DIST)

# Unpacks both archives and runs what they hold: natively and under Wine.
test-dist: dist
	bash tests/dist_test.sh $(DIST) $(BUILD) $(BUILD_WIN)

test: test-native test-asan test-fuzz test-win test-dist

demo: build build-win
	@bash scripts/demo.sh $(BUILD) $(BUILD_WIN)

clean:
	rm -rf $(BUILD) $(BUILD_WIN) $(BUILD_ASAN) $(BUILD_FUZZ) $(DIST)

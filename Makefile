# The README's two commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure format check-format check-sanitize

deps:
	bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/morvena $(ARGS)

# The tests always run on a display of their own, of a fixed size: a desktop's display (its size, its
# focus, other windows over the tests' ones) would change what they see.
XVFB = xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"

test: build check-format
	$(XVFB) ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The headless tests built with AddressSanitizer and UBSan, in a build folder of their own.
SANITIZE_DIR ?= build-sanitize
check-sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVENA_SANITIZE=ON $(CMAKE_FLAGS); \
	fi
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target morvena_unit_tests
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) -L unit --output-on-failure -j $(JOBS)

FORMAT_FILES = $(shell git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'qa/*.cpp' 'qa/*.h' 'bench/*.cpp' 'tools/*.cpp' 2>/dev/null)

check-format:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

format:
	@clang-format -i $(FORMAT_FILES)

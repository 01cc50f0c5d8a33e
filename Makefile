# The two commands of the README, and a few more for developers.
#   make play    build the game alone and run it: a window where there is a display, else a headless match
#   make test    build and run every test (debug build with AddressSanitizer and UBSan), a
#                local backend server started for them and stopped after
#   make bench   build and run the benchmarks (release build)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# The makes that CMake's build runs under this one inherit it: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

.PHONY: play test bench deps game release debug-asan clean

deps:
	@bash scripts/deps.sh

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The game and the data it reads, and nothing else: a first `make play` compiles no test,
# benchmark or tool it does not run.
game: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target throng throng_animation_bundle

debug-asan: deps
	@cmake --preset debug-asan >/dev/null
	@cmake --build --preset debug-asan -j $(JOBS)

play: game
	@bash scripts/play.sh $(ARGS)

# The tests run beside a Parse server of their own (scripts/backend.sh), stopped afterwards.
test: debug-asan
	@bash scripts/backend.sh run ctest --preset debug-asan -j $(JOBS)

bench: release
	@bash scripts/bench.sh

clean:
	rm -rf build

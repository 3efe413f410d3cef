# make run   : install what is missing, build (release), start the sample game
# make test  : install what is missing, check the layering and the format, build (debug, sanitizers),
#              run every test binary whole, shuffled, TEST_REPEAT times in one process
#              (tools/run-tests.sh), replay the fuzz corpora,
#              fuzz briefly; `ctest --preset debug` runs the tests one process each
# make fuzz  : build the fuzzers, replay, fuzz each for FUZZ_LONG_SECONDS
# make bench : build (release), run every benchmark pair 7 times in random order, pinned, and print
#              one table (tools/run-benchmarks.sh; JSON beside, in build/release/benchmarks/)
# make savekill : build (release), kill a saving game SAVEKILL_ROUNDS times at random, check every list
# make soak  : build (release), play the sample game for half an hour in one process, check every level and
#              print the script arena's and the process's memory as it plays (bench/game/soak.cpp)
.PHONY: deps layers format build-debug build-release build-fuzz test unit fuzz-check fuzz run bench savekill soak clean

JOBS ?= $(shell nproc)
# Per harness: a short bound in make test, a longer one in make fuzz.
FUZZ_SECONDS ?= 20
FUZZ_LONG_SECONDS ?= 600
# Passes of each test binary in one process: the second finds what the first left.
TEST_REPEAT ?= 2
# Rounds of make savekill (about 20 s per 1000).
SAVEKILL_ROUNDS ?= 1000

deps:
	@tools/install-deps.sh

layers: deps
	python3 tools/checklayers.py

format: deps
	tools/checkformat.sh

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

unit: build-debug
	TEST_REPEAT=$(TEST_REPEAT) tools/run-tests.sh build/debug $(JOBS)

fuzz-check: build-fuzz
	tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

fuzz: build-fuzz
	FUZZ_TIMEOUT=60 tools/run-fuzzers.sh build/fuzz $(FUZZ_LONG_SECONDS)

test: layers format unit fuzz-check

run: build-release
	tools/run-game.sh build/release

bench: build-release
	tools/run-benchmarks.sh build/release

savekill: build-release
	build/release/tools/savekill/bw_savekill $(SAVEKILL_ROUNDS)

soak: build-release
	build/release/bench/game/bw_soak

clean:
	rm -rf build

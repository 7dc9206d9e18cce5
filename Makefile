# Entry points: `make test` (bootstrap, build, C++ and Python tests, then the reliability stages:
# the C++ and Python tests under ASan+UBSan, the runtime under ThreadSanitizer, a short run of every
# fuzz target; last the skipped tests), `make demo`, `make bench`, `make sanitize`,
# `make sanitize-all`, `make sanitize-python`, `make tsan`, `make fuzz-smoke`, `make fuzz`.
PYTHON ?= /usr/bin/python3
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
export PYTHON

# The machine check runs again only when its scripts change; `make bootstrap` runs it on demand.
BOOTSTRAP_STAMP ?= .bootstrap.stamp

.PHONY: bootstrap build test cpp-test py-test sanitize demo bench
.PHONY: skips asan-setup sanitize-build sanitize-all fuzz-build fuzz-smoke fuzz sanitize-python tsan

bootstrap:
	scripts/bootstrap.sh
	@touch $(BOOTSTRAP_STAMP)

$(BOOTSTRAP_STAMP): scripts/bootstrap.sh scripts/fetch_blst.sh
	scripts/bootstrap.sh
	@touch $@

build: $(BOOTSTRAP_STAMP)
	@[ -f $(BUILD)/build.ninja ] || meson setup $(BUILD) -Dpython.install_env=auto
	meson compile -C $(BUILD)

test: build
	PYTEST_ADDOPTS="--junitxml=$(CURDIR)/$(BUILD)/pytest-junit.xml" $(MAKE) cpp-test py-test
	$(MAKE) sanitize sanitize-python tsan fuzz-smoke
	$(MAKE) skips

cpp-test:
	meson test -C $(BUILD) --print-errorlogs --num-processes $$(nproc)

# Any failure fails the target, an empty collection (exit code 5) included.
py-test:
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) -m pytest -q -p no:cacheprovider tests/python tests/localnet

# A short tour of the module: a key pair and a transfer signed offline, then the market on the local
# network started on the localnet preset's ports.
demo: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) examples/demo.py

# The benchmarks: a table on the terminal, $(BUILD)/bench.json and the table in bench/README.md.
bench: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) bench/run.py --build-dir $(BUILD) --readme

# The C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer. Debug information is kept to
# line tables (enough for the reports), which halves the build's memory and disk; -O1 compiles the
# template-heavy sources in two thirds of -O2's time and still runs the tests fast. An instrumented
# compile of the largest sources takes up to 4 GB (4 jobs peaked at 11 GB), so the sanitizer
# builds run one job per 3 GB of available memory, at most one per core. `make sanitize` (and
# `make test`) build and run every C++ test but the few that scripts/sanitizer_skip.txt leaves
# out for their build time; `make sanitize-all` runs them all.
SANITIZE_JOBS ?= $(shell n=$$(awk '/MemAvailable/ {print int($$2 / 3000000)}' /proc/meminfo); \
  c=$$(nproc); [ $$n -gt $$c ] && n=$$c; [ $$n -lt 1 ] && n=1; echo $$n)
SANITIZER_PART = scripts/sanitizer_tests.py $(ASAN_BUILD)
# gRPC's name resolver (c-ares) keeps a few bytes of its channel state past exit in every test that
# opens a channel; tests/rpc/transport/grpc/lsan.supp names that library and nothing else.
SANITIZER_TEST = UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/rpc/transport/grpc/lsan.supp \
  meson test -C $(ASAN_BUILD) --no-rebuild --print-errorlogs --num-processes $$(nproc)

asan-setup: $(BOOTSTRAP_STAMP)
	@[ -f $(ASAN_BUILD)/build.ninja ] || meson setup $(ASAN_BUILD) -Db_sanitize=address,undefined \
	  -Db_lundef=false -Dpython.install_env=auto -Doptimization=1 -Dcpp_args=-g1

sanitize-build: asan-setup
	ninja -C $(ASAN_BUILD) -j $(SANITIZE_JOBS) $$($(SANITIZER_PART) outputs)

sanitize: sanitize-build
	$(SANITIZER_TEST) $$($(SANITIZER_PART) tests)

sanitize-all: asan-setup
	meson compile -C $(ASAN_BUILD) -j $(SANITIZE_JOBS)
	$(SANITIZER_TEST)

# ---- Reliability stages: skipped tests, fuzzing, sanitizers ----

# The skipped tests of the last C++ and Python runs, with their reasons; in CI (CI set) a skip that
# a bootstrapped machine could run fails.
skips:
	$(PYTHON) scripts/skip_report.py $(BUILD) $(BUILD)/pytest-junit.xml

# The libFuzzer targets of fuzz/, built with clang under ASan and UBSan (only they and what they
# link: the rest of the library is slow to build under clang's sanitizers and coverage).
FUZZ_TARGETS = $(patsubst %,fuzz/fuzz_%,encodings url multiaddr transaction signatures node_replies side_replies \
  reply_guard)
fuzz-build: $(BOOTSTRAP_STAMP)
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ meson setup $(FUZZ_BUILD) \
	  -Dfuzzing=true -Dtests=false -Db_sanitize=address,undefined -Db_lundef=false \
	  -Doptimization=1
	meson compile -C $(FUZZ_BUILD) -j $(SANITIZE_JOBS) $(FUZZ_TARGETS)

# Every fuzz target for a few seconds from its seeds.
FUZZ_SMOKE_SECONDS ?= 10
fuzz-smoke: fuzz-build
	scripts/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

# Long runs: `make fuzz FUZZ_SECONDS=3600`. What they find is in $(FUZZ_BUILD)/crashes/.
FUZZ_SECONDS ?= 600
fuzz: fuzz-build
	scripts/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Python tests against the ASan+UBSan build of the extension: the sanitizer runtimes are
# preloaded into Debian's interpreter, which is not instrumented. Leaks are not checked here: the
# interpreter is stripped, keeps its objects in arenas the leak checker does not scan and reaches
# malloc through tail calls, so no list of its frames tells its allocations from ours (our own
# allocations are leak-checked by `make sanitize`).
SANITIZER_PRELOAD = $$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libubsan.so)
sanitize-python: sanitize-build
	LD_PRELOAD="$(SANITIZER_PRELOAD)" ASAN_OPTIONS=detect_leaks=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	PYTHONPATH=$(CURDIR)/$(ASAN_BUILD)/python $(PYTHON) -m pytest -q -p no:cacheprovider tests/python tests/localnet

# The runtime's tests (executor, timers, channels, FIFO locks) under ThreadSanitizer; only what
# they need is built. tests/runtime/tsan.supp holds the one report that is the tool's, not ours.
tsan: $(BOOTSTRAP_STAMP)
	@[ -f $(TSAN_BUILD)/build.ninja ] || meson setup $(TSAN_BUILD) -Db_sanitize=thread -Db_lundef=false \
	  -Dpython.install_env=auto -Dcpp_args=-g1
	meson compile -C $(TSAN_BUILD) runtime_test runtime_lazy_test
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/runtime/tsan.supp \
	  meson test -C $(TSAN_BUILD) --no-rebuild --print-errorlogs runtime runtime_lazy

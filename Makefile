# Entry points: `make test` (bootstrap, build, C++ and Python tests), `make demo`, `make bench`,
# `make sanitize`.
PYTHON ?= /usr/bin/python3
BUILD ?= build
ASAN_BUILD ?= build-asan
export PYTHON

.PHONY: bootstrap build test cpp-test py-test sanitize demo bench

bootstrap:
	scripts/bootstrap.sh

build: bootstrap
	@[ -f $(BUILD)/build.ninja ] || meson setup $(BUILD) -Dpython.install_env=auto
	meson compile -C $(BUILD)

test: build
	$(MAKE) cpp-test py-test

cpp-test:
	meson test -C $(BUILD) --print-errorlogs --num-processes $$(nproc)

# pytest exits with 5 when it collects no tests; that is not a failure.
py-test:
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) -m pytest -q -p no:cacheprovider tests/python tests/localnet; \
	rc=$$?; [ $$rc -eq 0 ] || [ $$rc -eq 5 ]

# A short tour of the module: a key pair and a transfer signed offline.
demo: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) examples/demo.py

# The benchmarks: a table on the terminal, $(BUILD)/bench.json and the table in bench/README.md.
bench: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) bench/run.py --build-dir $(BUILD) --readme

# The C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: bootstrap
	@[ -f $(ASAN_BUILD)/build.ninja ] || meson setup $(ASAN_BUILD) -Db_sanitize=address,undefined -Db_lundef=false
	meson compile -C $(ASAN_BUILD)
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 meson test -C $(ASAN_BUILD) --print-errorlogs --num-processes $$(nproc)

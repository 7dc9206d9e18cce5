# Entry points: `make test` (bootstrap, build, C++ and Python tests), `make demo`, `make sanitize`.
PYTHON ?= /usr/bin/python3
BUILD ?= build
ASAN_BUILD ?= build-asan
export PYTHON

# The machine check runs again only when its scripts change; `make bootstrap` runs it on demand.
BOOTSTRAP_STAMP ?= .bootstrap.stamp

.PHONY: bootstrap build test cpp-test py-test sanitize demo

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
	$(MAKE) cpp-test py-test

cpp-test:
	meson test -C $(BUILD) --print-errorlogs --num-processes $$(nproc)

# Any failure fails the target, an empty collection (exit code 5) included.
py-test:
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) -m pytest -q -p no:cacheprovider tests/python tests/localnet

# A short tour of the module: a key pair and a transfer signed offline.
demo: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/python $(PYTHON) examples/demo.py

# The C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: $(BOOTSTRAP_STAMP)
	@[ -f $(ASAN_BUILD)/build.ninja ] || meson setup $(ASAN_BUILD) -Db_sanitize=address,undefined -Db_lundef=false
	meson compile -C $(ASAN_BUILD)
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 meson test -C $(ASAN_BUILD) --print-errorlogs --num-processes $$(nproc)

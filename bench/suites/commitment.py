"""commitment against libsodium's Blake2b-256 called from C and against hashlib.blake2b, all on
one core (Blake2b is sequential)."""

import hashlib

import veln_sdk
from harness import MIB, Figure, interleaved, other_thread_progress, pattern, peak_memory, rate_text
from harness import size_text, timed

TITLE = "commitment"


def sizes(run):
    return [(64 << 10) + 3] if run.smoke else [MIB, 64 * MIB, 512 * MIB]


def rounds(run, size):
    return run.rounds(30 if size <= MIB else 7 if size <= 64 * MIB else 3)


def measure(run):
    figures = []
    for size in sizes(run):
        data = pattern(size)
        label = f"commitment {size_text(size)}"
        ours = lambda: timed(lambda: veln_sdk.VelnClient.commitment(data))
        c_side = lambda: run.primitives.request("blake2b", size)
        python_way = lambda: timed(lambda: hashlib.blake2b(data, digest_size=32).digest())
        with run.pinned(1):
            c_best, python_best, mine = interleaved(rounds(run, size), c_side, python_way, ours)
        for name, theirs in (("C libsodium", c_best), ("hashlib.blake2b", python_best)):
            figures.append(Figure(TITLE, f"{label}: speed / {name}", theirs / mine,
                                  f"ours {rate_text(size, mine)}, {name} "
                                  f"{rate_text(size, theirs)}", ">= 0.9"))
        share = other_thread_progress(run, lambda: veln_sdk.VelnClient.commitment(data),
                                      0.05 if run.smoke else 0.5)
        figures.append(Figure(TITLE, f"{label}: another Python thread's progress / idle", share,
                              "a counting thread, during back-to-back calls and during sleep",
                              ">= 0.5"))
        del data
        run.primitives.request("drop")
        extra = peak_memory(run, f"import veln_sdk\nfrom harness import pattern\n"
                            f"data = pattern({size})", "veln_sdk.VelnClient.commitment(data)")
        figures.append(Figure(TITLE, f"{label}: peak memory / input", (size + extra) / size,
                              f"{extra / 1024:.0f} KiB above the input", "<= 1.1"))
    return figures

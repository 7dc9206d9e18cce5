"""encrypt_weights and decrypt_weights against OpenSSL's AES-256-CTR called from C into a fresh
buffer (on one thread, and split over every CPU; also on one thread into a buffer on huge pages,
as the library writes large outputs), and against python3-cryptography."""

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

import veln_sdk
from harness import MIB, Figure, interleaved, other_thread_progress, pattern, peak_memory, rate_text
from harness import size_text, timed

TITLE = "weights"
KEY = bytes(range(1, 33))
OPERATIONS = {
    "encrypt_weights": (veln_sdk.VelnClient.encrypt_weights, "encryptor"),
    "decrypt_weights": (veln_sdk.VelnClient.decrypt_weights, "decryptor"),
}
CORES_GOAL = 8  # the core count of the multi-core goal


def sizes(run):
    # The smoke run still crosses the thresholds of releasing the lock and of splitting.
    return [(64 << 10) + 3, (2 << 20) + 5] if run.smoke else [MIB, 64 * MIB, 512 * MIB]


def rounds(run, size):
    return run.rounds(30 if size <= MIB else 7 if size <= 64 * MIB else 3)


def speed_figure(name, size, ours, reference, reference_name, goal=""):
    return Figure(TITLE, name, reference / ours,
                  f"ours {rate_text(size, ours)}, {reference_name} {rate_text(size, reference)}",
                  goal)


def operation_figures(run, operation, size, data):
    method, cipher_side = OPERATIONS[operation]
    label = f"{operation} {size_text(size)}"
    n = rounds(run, size)
    ours = lambda: timed(lambda: method(data, KEY))
    c_one = lambda: run.primitives.request("aes-ctr", size, 1)
    figures = []

    c_huge = lambda: run.primitives.request("aes-ctr-huge", size, 1)
    with run.pinned(1):
        theirs, huge, mine = interleaved(n, c_one, c_huge, ours)
    figures.append(speed_figure(f"{label}: speed, 1 core / C 1 thread", size, mine, theirs, "C",
                                ">= 0.9"))
    figures.append(speed_figure(f"{label}: speed, 1 core / C 1 thread on huge pages", size, mine,
                                huge, "C"))

    with run.pinned(CORES_GOAL) as cores:
        theirs, mine = interleaved(n, c_one, ours)
    goal = ">= 3" if size == 64 * MIB and cores == CORES_GOAL else ""
    figures.append(speed_figure(f"{label}: speed, {cores} cores / C 1 thread", size, mine,
                                theirs, "C", goal))

    every = len(run.cpus)
    c_all = lambda: run.primitives.request("aes-ctr", size, every)
    theirs, mine = interleaved(n, c_all, ours)
    figures.append(speed_figure(f"{label}: speed, {every} cores / C {every} threads", size, mine,
                                theirs, "C"))

    def python_way():
        side = getattr(Cipher(algorithms.AES(KEY), modes.CTR(bytes(16))), cipher_side)()
        return timed(lambda: side.update(data))

    theirs, mine = interleaved(n, python_way, ours)
    figures.append(speed_figure(f"{label}: speed / cryptography", size, mine, theirs,
                                "cryptography"))
    return figures


def memory_figures(run, operation, size):
    floor = 2 * size
    setup = f"import veln_sdk\nfrom harness import pattern\ndata = pattern({size})\nkey = {KEY!r}"
    ours = peak_memory(run, setup, f"veln_sdk.VelnClient.{operation}(data, key)")
    cipher_side = OPERATIONS[operation][1]
    setup += ("\nfrom cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
              f"side = Cipher(algorithms.AES(key), modes.CTR(bytes(16))).{cipher_side}()")
    theirs = peak_memory(run, setup, "side.update(data)")
    return [Figure(TITLE, f"{operation} {size_text(size)}: peak memory / (input + output)",
                   (size + ours) / floor,
                   f"ours {(size + ours) / MIB:.1f} MiB, cryptography {(size + theirs) / MIB:.1f}"
                   f" MiB, floor {floor / MIB:.1f} MiB", "<= 1.1")]


def measure(run):
    figures = []
    encrypt = OPERATIONS["encrypt_weights"][0]
    for size in sizes(run):
        data = pattern(size)
        for operation in OPERATIONS:
            figures += operation_figures(run, operation, size, data)
        share = other_thread_progress(run, lambda: encrypt(data, KEY), 0.05 if run.smoke else 0.5)
        figures.append(Figure(TITLE, f"encrypt_weights {size_text(size)}: another Python "
                              "thread's progress / idle", share,
                              "a counting thread, during back-to-back calls and during sleep",
                              ">= 0.5"))
        # Free both copies of the input before the probes make their own.
        del data
        run.primitives.request("drop")
        for operation in OPERATIONS:
            figures += memory_figures(run, operation, size)
    return figures

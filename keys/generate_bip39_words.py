"""Writes the C++ table of the BIP-39 English word list.

Usage: generate_bip39_words.py english.txt output.cc

The list must hold 2048 distinct lower-case ASCII words in ascending order (the lookup in
bip39_words.cc searches it by bisection); anything else stops the build.
"""
import sys


def main(source, output):
    with open(source, encoding="ascii") as f:
        words = f.read().split("\n")
    if words and words[-1] == "":
        words.pop()
    if len(words) != 2048:
        sys.exit(f"{source}: expected 2048 words, found {len(words)}")
    for word in words:
        if not word or not all("a" <= c <= "z" for c in word):
            sys.exit(f"{source}: not a lower-case ASCII word: {word!r}")
    if any(a >= b for a, b in zip(words, words[1:])):
        sys.exit(f"{source}: words are not in strictly ascending order")
    lines = [
        "// Generated from data/bip39/english.txt by keys/generate_bip39_words.py.",
        '#include "keys/bip39_words.h"',
        "",
        "namespace veln::keys {",
        "",
        "const std::array<std::string_view, kBip39WordCount> kBip39EnglishWords = {",
    ]
    lines += [f'    "{word}",' for word in words]
    lines += ["};", "", "}  // namespace veln::keys", ""]
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:])

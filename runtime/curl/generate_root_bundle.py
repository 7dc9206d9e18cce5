"""Writes the C++ source of the compiled-in TLS root certificates.

Usage: generate_root_bundle.py certificate-directory output.cc

Every *.crt file of the directory (Debian's Mozilla set) must hold PEM certificates only; they are
concatenated in file-name order, so the same directory always gives the same source. A directory
without certificates, or a file that is not PEM, stops the build.
"""
import pathlib
import sys

BEGIN = "-----BEGIN CERTIFICATE-----"
END = "-----END CERTIFICATE-----"


def read_certificates(directory):
    pems = []
    for path in sorted(pathlib.Path(directory).glob("*.crt")):
        text = path.read_text(encoding="ascii").strip()
        if not text.startswith(BEGIN) or not text.endswith(END):
            sys.exit(f"{path}: not a PEM certificate")
        pems.append(text + "\n")
    if not pems:
        sys.exit(f"{directory}: no certificates")
    return pems


def main(directory, output):
    pems = read_certificates(directory)
    lines = [
        f"// Generated from {directory} by runtime/curl/generate_root_bundle.py.",
        '#include "runtime/curl/root_bundle.h"',
        "",
        "namespace veln::runtime::curl {",
        "",
        f"const std::size_t kCompiledInRootCount = {sum(p.count(BEGIN) for p in pems)};",
        "",
        "std::string_view CompiledInRootCertificates() {",
        "  static constexpr char kPem[] =",
    ]
    lines += [f'      R"PEM({pem})PEM"' for pem in pems]
    lines += [
        "      ;",
        "  return {kPem, sizeof kPem - 1};",
        "}",
        "",
        "}  // namespace veln::runtime::curl",
        "",
    ]
    pathlib.Path(output).write_text("\n".join(lines), encoding="ascii")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

"""The VELN local test network: a full node, faucet, scoring and admin services in one process.

Start it with `/usr/bin/python3 -m localnet` (the localnet chain preset's ports: node 9000, faucet
9123, scoring 9124, admin 9125) or `--free-ports` / `--ports NODE,FAUCET,SCORING,ADMIN`; it prints
the bound ports as one JSON line. Tests use `localnet.testing.LocalNetProcess`.

It shares no code with the client library: transactions are checked against this package's own
canonical encoder, protobuf runtime and signature checks, so every end-to-end test also checks the
library's encoders against a second implementation.
"""

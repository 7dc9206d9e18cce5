"""Command line: `python3 -m localnet [--free-ports | --ports NODE,FAUCET,SCORING,ADMIN] [--host H]`.

Serves until SIGINT or SIGTERM. Once every port listens, one JSON line with the ports is printed
on standard output, e.g. {"node": 9000, "faucet": 9123, "scoring": 9124, "admin": 9125}.
"""
import argparse
import asyncio
import json
import sys

from .server import PRESET_PORTS, serve

_NAMES = ["node", "faucet", "scoring", "admin"]


def _ports(text):
    parts = text.split(",")
    if len(parts) != 4:
        raise argparse.ArgumentTypeError("give four ports: NODE,FAUCET,SCORING,ADMIN")
    try:
        values = [int(p) for p in parts]
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a port list: {text!r}") from None
    if any(not 0 <= v <= 65535 for v in values):
        raise argparse.ArgumentTypeError("ports lie between 0 and 65535 (0 picks a free one)")
    return dict(zip(_NAMES, values))


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m localnet", description="The VELN local test network.")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--ports", type=_ports, help="NODE,FAUCET,SCORING,ADMIN (0 picks a free port)")
    group.add_argument("--free-ports", action="store_true", help="listen on free ports")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    args = parser.parse_args(argv)
    ports = dict.fromkeys(_NAMES, 0) if args.free_ports else (args.ports or PRESET_PORTS)

    def ready(bound):
        print(json.dumps({n: bound[n] for n in _NAMES}), flush=True)
    try:
        asyncio.run(serve(args.host, ports, ready))
    except OSError as e:
        print(f"localnet: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

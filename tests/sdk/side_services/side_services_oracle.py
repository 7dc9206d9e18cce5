"""Independent BCS bytes of the side-service records, written with the local network's own BCS code.

Reads lines "RecordName<TAB>python-literal" (the record's Python form) on stdin and prints one line of
lowercase hex per input line. The field orders are those the local network's services read and write.
"""
import ast
import sys

from localnet import bcs


def manifest(m):
    return bcs.text(m["url"]) + bcs.text(m["checksum"]) + bcs.u64(m["size"]) + bcs.option(m["decryption_key"], bcs.text)


def coin(c):
    return bcs.u64(c["amount"]) + bcs.text(c["id"]) + bcs.text(c["transfer_tx_digest"])


def floats(values):
    return bcs.sequence(values, bcs.f32)


WRITERS = {
    "GasRequest": lambda r: bcs.text(r["recipient"]),
    "GasCoinInfo": coin,
    "GasResponse": lambda r: bcs.text(r["status"]) + bcs.sequence(r["coins_sent"], coin),
    "ManifestInput": manifest,
    "ScoreRequest": lambda r: (bcs.text(r["data_url"]) + bcs.text(r["data_checksum"]) + bcs.u64(r["data_size"])
                               + bcs.sequence(r["model_manifests"], manifest) + floats(r["target_embedding"])
                               + bcs.u64(r["seed"])),
    "ScoreResponse": lambda r: bcs.u64(r["winner"]) + b"".join(floats(r[k]) for k in ("loss_score", "embedding",
                                                                                        "distance")),
    "HealthRequest": lambda r: b"",
    "HealthResponse": lambda r: bcs.boolean(r["healthy"]),
    "AdvanceEpochRequest": lambda r: b"",
    "AdvanceEpochResponse": lambda r: bcs.u64(r["epoch"]),
}


def main():
    for line in sys.stdin:
        name, literal = line.rstrip("\n").split("\t", 1)
        print(WRITERS[name](ast.literal_eval(literal)).hex())


if __name__ == "__main__":
    main()

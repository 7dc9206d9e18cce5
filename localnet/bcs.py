"""Canonical binary (BCS) writing and reading, as the chain and the side services use it."""
import struct

MAX_LEN = 2**31 - 1


class BcsError(ValueError):
    pass


def uleb128(n):
    if n < 0 or n > MAX_LEN:
        raise BcsError(f"exceeded max sequence length: {n}")
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def u8(n):
    return bytes([n])


def u64(n):
    return struct.pack("<Q", n)


def f32(x):
    return struct.pack("<f", x)


def boolean(b):
    return b"\x01" if b else b"\x00"


def byte_string(b):
    return uleb128(len(b)) + bytes(b)


def text(s):
    return byte_string(s.encode("utf-8"))


def option(value, write):
    return b"\x00" if value is None else b"\x01" + write(value)


def sequence(items, write):
    return uleb128(len(items)) + b"".join(write(i) for i in items)


class Reader:
    """Reads BCS values from a byte string; every failure is a BcsError with the reader's text."""

    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise BcsError("unexpected end of input")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def uleb128(self):
        value, shift = 0, 0
        while True:
            byte = self.take(1)[0]
            if shift >= 32 and byte:
                raise BcsError("ULEB128-encoded integer did not fit in the target size")
            value |= (byte & 0x7F) << shift
            if not byte & 0x80:
                if byte == 0 and shift:
                    raise BcsError("ULEB128 encoding was not minimal in size")
                break
            shift += 7
        if value > 0xFFFFFFFF:
            raise BcsError("ULEB128-encoded integer did not fit in the target size")
        if value > MAX_LEN:
            raise BcsError(f"exceeded max sequence length: {value}")
        return value

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def boolean(self):
        b = self.take(1)[0]
        if b > 1:
            raise BcsError("expected boolean")
        return b == 1

    def text(self):
        raw = self.take(self.uleb128())
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise BcsError("malformed utf8") from None

    def option(self, read):
        tag = self.take(1)[0]
        if tag > 1:
            raise BcsError("expected option type")
        return read() if tag else None

    def sequence(self, read):
        return [read() for _ in range(self.uleb128())]

    def finish(self):
        if self.pos != len(self.data):
            raise BcsError("remaining input")

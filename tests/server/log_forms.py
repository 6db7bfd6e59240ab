"""The binary forms of the change logs as the service exchanges them (zlib-compressed value
streams), read and written here on their own: the respondent-status log and the respondent log.
A status or a respondent inside an entry is kept as the bytes of its binary form; only its
outline is read, to find where it ends and, for a status, its answers.

A value is a type byte and its payload: 0 end of list, 1 begin of list, 2/3/4 integers of 1, 2
and 4 bytes (little-endian, signed), 5 an 80-bit float, 6 a string of 1-byte length, 8 false,
9 true, 12 a string of 4-byte length, 18 a UTF-16 string of 4-byte count, 19 a 64-bit integer,
20 a UTF-8 string of 4-byte length. A "length text" is an integer value followed by that many
raw bytes."""

import struct
import zlib

FIXED = {0: 0, 1: 0, 2: 1, 3: 2, 4: 4, 5: 10, 8: 0, 9: 0, 19: 8}

# The status's fields in their binary order: "t" one value, "l" a length text.
STATUS_FIELDS = "tttttttttttttttt" + "l" + "tttt" + "ll" + "t" * 33
RESPONDENT_CUSTOM_FIELDS = 100


class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def need(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated value stream at %d" % self.pos)

    def value(self):
        self.need(1)
        kind = self.data[self.pos]
        self.pos += 1
        if kind in FIXED:
            self.need(FIXED[kind])
            raw = self.data[self.pos:self.pos + FIXED[kind]]
            self.pos += FIXED[kind]
            if kind in (2, 3, 4, 19):
                return int.from_bytes(raw, "little", signed=True)
            if kind in (8, 9):
                return kind == 9
            return raw
        if kind == 6:
            self.need(1)
            n = self.data[self.pos]
            self.pos += 1
        elif kind in (12, 18, 20):
            self.need(4)
            n = struct.unpack_from("<i", self.data, self.pos)[0] * (2 if kind == 18 else 1)
            self.pos += 4
        else:
            raise ValueError("unknown value type %d at %d" % (kind, self.pos - 1))
        self.need(n)
        raw = self.data[self.pos:self.pos + n]
        self.pos += n
        return raw.decode("utf-8" if kind == 20 else ("utf-16-le" if kind == 18 else "cp1252"),
                          "replace")

    def integer(self):
        v = self.value()
        if not isinstance(v, int) or isinstance(v, bool):
            raise ValueError("integer expected at %d" % self.pos)
        return v

    def length_text(self):
        n = self.integer()
        self.need(n)
        raw = self.data[self.pos:self.pos + n]
        self.pos += n
        return raw

    def int_array(self):
        return [self.integer() for _ in range(self.integer())]

    def text_array(self):
        return [self.length_text() for _ in range(self.integer())]


def read_status(r):
    """Skips a status's binary form; gives its outline (answers, open texts, file keys)."""
    for form in STATUS_FIELDS:
        if form == "l":
            r.length_text()
        else:
            r.value()
    questions = r.int_array()
    answers = r.int_array()
    open_ids = r.int_array()
    open_texts = r.text_array()
    for _ in open_ids:
        if r.length_text() == b"1":
            r.length_text()
            terms = r.text_array()
            r.int_array()
            r.text_array()
            for _ in range(2 * len(terms)):
                r.int_array()
    r.int_array()
    for _ in range(r.integer()):
        r.value()
    files = []
    if r.value() is True:
        for _ in range(int(r.value())):
            files.append(r.value())
            r.value(), r.value(), r.value(), r.value()
    read_respondent(r)
    for _ in range(r.integer()):
        r.value(), r.value(), r.value()
    return {"answers": list(zip(questions, answers)),
            "open": list(zip(open_ids, [t.decode("cp1252", "replace") for t in open_texts])),
            "files": files}


def read_respondent(r):
    r.integer()
    for _ in range(7):
        r.length_text()
    r.value(), r.value()
    for _ in range(RESPONDENT_CUSTOM_FIELDS):
        r.length_text()


# ---- writing

def w_int(v):
    if -128 <= v <= 127:
        return bytes([2]) + struct.pack("<b", v)
    if -32768 <= v <= 32767:
        return bytes([3]) + struct.pack("<h", v)
    return bytes([4]) + struct.pack("<i", v)


def w_bool(v):
    return bytes([9 if v else 8])


def w_str(text):
    raw = text.encode("cp1252")
    if len(raw) <= 255:
        return bytes([6, len(raw)]) + raw
    return bytes([12]) + struct.pack("<i", len(raw)) + raw


# ---- the status log: {"E", "L", "campaigns": [(key, [entry, ...])]}; an entry is a dict with
# key, log, status, campaign, mode and body (the status's bytes, or None).

def read_status_log(compressed):
    data = zlib.decompress(compressed) if compressed else b""
    if not data:
        return {"E": True, "L": -1, "campaigns": []}
    r = Reader(data)
    log = {"E": r.value(), "L": r.integer(), "campaigns": []}
    for _ in range(r.integer()):
        key = r.value()
        entries = []
        for _ in range(r.integer()):
            entry = {"key": r.value(), "log": r.integer(), "status": r.integer(),
                     "campaign": r.integer(), "mode": r.integer(), "body": None}
            if r.integer() == 1:
                start = r.pos
                entry["outline"] = read_status(r)
                entry["body"] = data[start:r.pos]
            entries.append(entry)
        log["campaigns"].append((key, entries))
    if r.pos != len(data):
        raise ValueError("%d bytes after the status log" % (len(data) - r.pos))
    return log


def write_status_log(end, last, campaigns):
    out = [w_bool(end), w_int(last), w_int(len(campaigns))]
    for key, entries in campaigns:
        out += [w_str(str(key)), w_int(len(entries))]
        for e in entries:
            out += [w_str(str(e["status"])), w_int(e["log"]), w_int(e["status"]), w_int(e["campaign"]),
                    w_int(e["mode"])]
            out.append(w_int(1) + e["body"] if e.get("body") is not None else w_int(0))
    return zlib.compress(b"".join(out), 9)


# ---- the respondent log: {"E", "L", "entries": [{key, log, respondent, mode, body}]}

def read_respondent_log(compressed):
    data = zlib.decompress(compressed) if compressed else b""
    if not data:
        return {"E": True, "L": -1, "entries": []}
    r = Reader(data)
    log = {"E": r.value(), "L": r.integer(), "entries": []}
    for _ in range(r.integer()):
        entry = {"key": r.value(), "log": r.integer(), "respondent": r.integer(), "mode": r.integer(),
                 "body": None}
        if entry["mode"] != 2:
            start = r.pos
            read_respondent(r)
            entry["body"] = data[start:r.pos]
        log["entries"].append(entry)
    if r.pos != len(data):
        raise ValueError("%d bytes after the respondent log" % (len(data) - r.pos))
    return log


def write_respondent_log(end, last, entries):
    out = [w_bool(end), w_int(last), w_int(len(entries))]
    for e in entries:
        out += [w_str(str(e["respondent"])), w_int(e["log"]), w_int(e["respondent"]), w_int(e["mode"])]
        if e["mode"] != 2:
            out.append(e["body"])
    return zlib.compress(b"".join(out), 9)

#!/usr/bin/python3
"""Writes the mixture weights of a PocketSphinx model's sendump as a SphinxTrain
mixture_weights file, which bw and map_adapt need:  sendump_to_mixw.py SENDUMP MIXW"""
import struct
import sys

import numpy


def main(sendump_path, mixw_path):
    with open(sendump_path, "rb") as f:
        def count():  # the models that Debian ships are little-endian
            (n,) = struct.unpack("<I", f.read(4))
            return n

        def string():
            n = count()
            return None if n == 0 else f.read(n)[:-1].decode()

        string()  # title
        header = {}
        while (line := string()) is not None:
            key, _, value = line.partition(" ")
            header[key] = value
        mixw_shift = int(header.get("mixw_shift", 10))
        # The older layout gives only the codeword and senone counts; the streams follow to
        # the end of the file.
        models = count()
        mixtures = count()
        start = f.tell()
        f.seek(0, 2)
        features = (f.tell() - start) // (models * mixtures)
        f.seek(start)
        weights = numpy.empty((mixtures, features, models), dtype=numpy.float32)
        for i in range(features):
            for j in range(models):
                raw = numpy.frombuffer(f.read(mixtures), dtype=numpy.uint8).astype(numpy.int64)
                weights[:, i, j] = numpy.power(1.0001, -(raw << mixw_shift))
    with open(mixw_path, "wb") as out:
        head = b"s3\nversion 1.0\n"
        pad = (4 - (len(head) + len(b"endhdr\n")) % 4) % 4
        out.write(head + b" " * pad + b"endhdr\n")
        out.write(struct.pack("=i", 0x11223344))
        out.write(struct.pack("=IIII", mixtures, features, models, weights.size))
        weights.ravel().astype("<f4").tofile(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/python3
"""Writes the lines that the adapted listener learns the channel from, and their
pronunciations:  adaptation_lines.py WORDS.csv CMUDICT COUNT LINES_OUT DICT_OUT [SEED]

The words come from the licence texts that every Debian system carries, so they are ordinary
English; no line holds a vocabulary word, the text a vocabulary word is spoken from, or a word
that sounds like one, so the listener never hears a test word while it adapts. The same inputs
(and SEED, which picks another set of lines for another listener) give the same lines."""
import csv
import glob
import random
import re
import sys

# Words that sound like a vocabulary word (or its spoken text) without being spelt like it.
SOUND_ALIKES = """to too two for fore four won ate eight by bye buy know no write rite right
bee be eye aye i owe oh sew sow so wee we their there they're inn in hay hey knot not none nun
ore oar or hi high tin ten thin add ad aunt ant heal heel here hear hole whole hour our
seen scene some sum sun son tea tee way weigh wood would were where wear ware ewe yew you
hoo who whose what watt wat won't want mee may maybe okay ok hmm aha ha haha heh eh am pm
hundred thousand oops key quay cue queue talk torque back bat hit hid his is as has at it its
if of off on one tin teen""".split()


def main(words_csv, cmudict, count, lines_out, dict_out, seed=1948):
    excluded = set(SOUND_ALIKES)
    with open(words_csv) as f:
        for row in csv.DictReader(f):
            excluded.add(row["name"].lower())
            excluded.update(row["text"].lower().split())
    pronunciations = {}
    with open(cmudict) as f:
        for line in f:
            word, _, phones = line.strip().partition(" ")
            if "(" not in word:
                pronunciations[word] = phones
    candidates = set()
    for path in sorted(glob.glob("/usr/share/common-licenses/*")):
        with open(path, errors="ignore") as f:
            for word in re.findall(r"[A-Za-z]+", f.read()):
                word = word.lower()
                if 3 <= len(word) <= 9 and word in pronunciations and word not in excluded:
                    candidates.add(word)
    words = sorted(candidates)
    rng = random.Random(seed)
    lines = []
    while len(lines) < count:
        rng.shuffle(words)
        k = 0
        while k + 8 <= len(words) and len(lines) < count:
            n = rng.randint(5, 8)
            lines.append(words[k : k + n])
            k += n
    with open(lines_out, "w") as f:
        for line in lines:
            f.write(" ".join(line) + "\n")
    with open(dict_out, "w") as f:
        for word in sorted({w for line in lines for w in line}):
            f.write(f"{word} {pronunciations[word]}\n")


if __name__ == "__main__":
    seed = int(sys.argv[6]) if len(sys.argv) > 6 else 1948
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5], seed)

#!/usr/bin/python3
"""The word error rate of what a listener heard in sentences of the vocabulary:

  word_errors.py WORDS.csv SENTENCES.txt HEARD.txt

SENTENCES.txt holds one sentence a line, as the names of vocabulary words (line k is sentence
NNN = k, from 0); HEARD.txt holds "NNN TOKEN..." lines, the tokens being the grammar's wIII for
vocabulary word III. Prints the rate in per cent: the words substituted, deleted and inserted,
by the fewest edits from each sentence to what was heard, over the words of all sentences. A
sentence that was not heard at all counts as every one of its words deleted."""
import csv
import sys


def edits(reference, heard):
    previous = list(range(len(heard) + 1))
    for i, word in enumerate(reference, start=1):
        current = [i]
        for j, other in enumerate(heard, start=1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (word != other)))
        previous = current
    return previous[-1]


def main(words_csv, sentences_txt, heard_txt):
    with open(words_csv) as f:
        token = {row["name"]: f"w{int(row['index']):03d}" for row in csv.DictReader(f)}
    with open(sentences_txt) as f:
        sentences = [[token[name] for name in line.split()] for line in f if line.strip()]
    heard = {}
    with open(heard_txt) as f:
        for line in f:
            name, *tokens = line.split()
            heard[int(name)] = [t for t in tokens if t != "(none)"]
    errors = sum(edits(words, heard.get(k, [])) for k, words in enumerate(sentences))
    print(f"{100.0 * errors / sum(len(words) for words in sentences):.1f}")


if __name__ == "__main__":
    main(*sys.argv[1:])

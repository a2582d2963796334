#!/usr/bin/python3
"""Chooses each word's rendering from candidates, by the choosing listeners alone:

  choose_words.py BUILD_DIR WORK_DIR BASE.csv OUT.csv TAG [--builder ARGS] [--voices V:P ...]
                  [--spellings FILE] [--paces-to-fit R ...] [--options OPTS ...] [--joint]
                  [--keep-at N] [--parallel N]

BASE.csv is a word list (index,name,kind,text[,voice,pace,bytes,options]). Its words get their
bytes once, from the builder's own sharing of BASE.csv with --builder ARGS, and keep them in
every candidate, so that a word is judged at the length it will have in the store. Then every
candidate store is built and heard by the choosing listeners of intelligibility.sh (in WORK_DIR,
where their adapted models are kept):

- --voices: each voice:pace says every word (flite's voices, e.g. rms:0.92 awb:0.8);
- --spellings FILE (name,kind,text): the k-th other text of each word that has one, said by
  the base's voice;
- --paces-to-fit R: every word said by its own voice at the pace that brings its natural
  length to R times its bytes, so that the builder stretches it little (R = 1) or squeezes it
  (R > 1); the pace is the base's (or the recipe's) scaled by the bytes over the natural
  length, to two decimals;
- --options: after the voices and texts are chosen, each set of quantiser options (quoted, as
  "--dip-db 6") is tried on every word, on top of its chosen rendering; with --joint, every
  rendering is tried with every set of options, and all are chosen from at once.

A word takes the candidate that most choosing listeners hear right, and keeps its base
rendering (or the rendering chosen in the first stage) unless another is heard right by more
of them: a tie never moves a word. With --keep-at N, a word that N choosing listeners hear
right in the base keeps its rendering. OUT.csv is the chosen list; the choice, with each word's
count, goes to OUT.csv.txt. The reporting listeners take no part."""
import argparse
import concurrent.futures
import csv
import hashlib
import os
import subprocess
import sys

FIELDS = ["index", "name", "kind", "text", "voice", "pace", "bytes", "options"]
HERE = os.path.dirname(os.path.abspath(__file__))


def read_list(path):
    with open(path) as f:
        rows = list(csv.reader(f))
    return [dict(zip(FIELDS, row + [""] * (len(FIELDS) - len(row)))) for row in rows[1:]]


def write_list(path, rows):
    with open(path, "w") as f:
        f.write(",".join(FIELDS) + "\n")
        for row in rows:
            f.write(",".join(row[k] for k in FIELDS) + "\n")


def recipe():
    """The engine and the pace of tools/voice/recipe.sh, for the words without their own."""
    settings = {}
    with open(os.path.join(HERE, "..", "..", "tools", "voice", "recipe.sh")) as f:
        for line in f:
            name, _, value = line.partition("=")
            if name in ("engine", "rate"):
                settings[name] = value.split()[0]
    return settings["engine"], settings["rate"]


def rendering(row):
    return tuple(row[k] for k in ("kind", "text", "voice", "pace", "options"))


def run_conditions(args, conditions):
    """Builds and hears each (name, list path) with the choosing listeners, side by side. A
    candidate that cannot be built (a voice that says nothing for a word) is left out."""
    jobs = int(os.environ.get("MURML_BENCH_JOBS", "12"))  # shared by the conditions
    env = dict(os.environ, MURML_BENCH_WORK=args.work, MURML_BENCH_SCORE="choosing",
               MURML_BENCH_BUILT="1", MURML_BENCH_JOBS=str(max(1, jobs // args.parallel)))

    def run(condition):
        name, path = condition
        condition_text = f"{name}=--words {path} {args.builder}".strip()
        done = subprocess.run([f"{HERE}/intelligibility.sh", args.build, condition_text], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            return f"{name}: left out, the bench failed: {done.stderr.strip().splitlines()[-1:]}\n"
        return "".join(l for l in done.stdout.splitlines(True)
                       if l.startswith("| ") and not l.startswith("| condition"))

    with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
        for out in pool.map(run, conditions):
            sys.stdout.write(out)
            sys.stdout.flush()


def heard_right(args, name):
    """For each word index, how many choosing listeners heard it right in condition NAME."""
    right = {}
    directory = os.path.join(args.work, "conditions", name)
    if not os.path.isdir(directory):
        return right
    for entry in sorted(os.listdir(directory)):
        if not (entry.startswith("heard_c") and entry.endswith(".txt")):
            continue
        with open(os.path.join(directory, entry)) as f:
            for line in f:
                index, hyp = line.split()[:2]
                right[int(index)] = right.get(int(index), 0) + (hyp == f"w{index}")
    return right


def choose(args, stage, base, candidates):
    """candidates: lists of rows; returns the chosen rows and the report lines."""
    directory = os.path.join(args.work, "choice", args.tag, stage)
    os.makedirs(directory, exist_ok=True)
    lists = [base] + candidates
    conditions, seen = [], {}
    for k, rows in enumerate(lists):
        path = os.path.join(directory, f"{k:02d}.csv")
        write_list(path, rows)
        with open(path, "rb") as f:
            digest = hashlib.md5(f.read()).hexdigest()
        if digest in seen:
            continue
        seen[digest] = k
        conditions.append((f"{args.tag}_{stage}_{k:02d}", path))
    run_conditions(args, conditions)
    scores = {k: heard_right(args, name) for k, (name, _) in
              zip([seen[d] for d in seen], conditions)}
    chosen, report = [], []
    for w, row in enumerate(base):
        best, best_score = row, scores[0].get(w, 0)
        for k, rows in enumerate(lists[1:], start=1):
            if best_score >= args.keep_at:
                break
            if k not in scores or rendering(rows[w]) == rendering(row):
                continue
            if scores[k].get(w, 0) > best_score:
                best, best_score = rows[w], scores[k][w]
        chosen.append(dict(best))
        moved = "" if best is row else " <- " + " ".join(rendering(best))
        report.append(f"{stage} {row['name']}: {scores[0].get(w, 0)} -> {best_score}{moved}")
    return chosen, report


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("base")
    parser.add_argument("out")
    parser.add_argument("tag")
    parser.add_argument("--builder", default="")
    parser.add_argument("--voices", nargs="*", default=[])
    parser.add_argument("--spellings")
    parser.add_argument("--paces-to-fit", nargs="*", type=float, default=[])
    parser.add_argument("--options", nargs="*", default=[])
    parser.add_argument("--joint", action="store_true")
    parser.add_argument("--keep-at", type=int, default=1000)
    parser.add_argument("--parallel", type=int, default=4)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)

    base = read_list(args.base)
    # The bytes of the base, shared by the builder, held for every candidate.
    shared = os.path.join(args.work, "choice", args.tag)
    os.makedirs(shared, exist_ok=True)
    run_conditions(argparse.Namespace(**{**vars(args), "parallel": 1}),
                   [(f"{args.tag}_bytes", os.path.abspath(args.base))])
    natural = {}
    with open(os.path.join(args.work, "conditions", f"{args.tag}_bytes", "report.txt")) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0].isdigit() and parts[3] == "->":
                base[int(parts[0])]["bytes"] = parts[4]
                natural[int(parts[0])] = int(parts[2])
    report = []
    renderings = []
    if args.voices or args.spellings or args.paces_to_fit:
        candidates = []
        engine, rate = recipe()
        for ratio in args.paces_to_fit:
            rows = []
            for w, row in enumerate(base):
                pace = float(row["pace"] or rate) * ratio * int(row["bytes"]) / natural[w]
                rows.append(dict(row, voice=row["voice"] or engine, pace=f"{pace:.2f}"))
            candidates.append(rows)
        for voice_pace in args.voices:
            voice, pace = voice_pace.rsplit(":", 1)
            candidates.append([dict(row, voice=voice, pace=pace) for row in base])
        if args.spellings:
            others = {}
            with open(args.spellings) as f:
                for row in csv.DictReader(f):
                    others.setdefault(row["name"], []).append(row)
            for k in range(max((len(v) for v in others.values()), default=0)):
                rows = []
                for row in base:
                    alternatives = others.get(row["name"], [])
                    if k < len(alternatives):
                        row = dict(row, kind=alternatives[k]["kind"], text=alternatives[k]["text"])
                    rows.append(row)
                candidates.append(rows)
        renderings = candidates
    with_options = lambda rows, opts: [
        dict(row, options=" ".join(filter(None, [row["options"], opts]))) for row in rows]
    if args.joint:
        # Every rendering with every set of options, chosen at once.
        candidates = [with_options(base, opts) for opts in args.options]
        for rows in renderings:
            candidates += [rows] + [with_options(rows, opts) for opts in args.options]
        base, lines = choose(args, "joint", base, candidates)
        report += lines
        renderings, args.options = [], []
    if renderings:
        base, lines = choose(args, "renderings", base, renderings)
        report += lines
    if args.options:
        candidates = [with_options(base, opts) for opts in args.options]
        base, lines = choose(args, "options", base, candidates)
        report += lines
    write_list(args.out, base)
    with open(args.out + ".txt", "w") as f:
        f.write("\n".join(report) + "\n")


if __name__ == "__main__":
    main()

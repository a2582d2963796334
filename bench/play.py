#!/usr/bin/env python3
"""Playing through a sound server, side by side with paplay in one run (see bench/play.sh).

Each round plays the sentence with murml and the same sound (murml's own WAV render of it)
with paplay, interleaved, with nothing else on the server: CPU (user + system, the kernel's
account of the child), context switches (voluntary, and involuntary: the machine's load, all
threads) and the time from exec to exit; the same for the sentence with a pause, and, with
--lengths, the time from exec to exit of sentences of five lengths. murml's standard input
is not a terminal (no key can end its pause). In three
more runs each: whether every sample arrived (the sink's monitor recorded at a short latency:
the recorded sound's active span and energy against the WAV's; a recorder at a long latency
misses the start of every sound when the sink rewinds), and peak memory (GNU time's account:
a child forked from this script would count the script's own pages). Then the word "it" with each, FIRST_RUNS times, for the first sound:
the monitor recorded at a short latency all the time, each chunk stamped with the host's clock
as it arrives, so that the moment a sound reaches the sink can be set against the moment its
program was started.

Usage: play.py MURML WORKDIR ROUNDS FIRST_RUNS [--alsa] [--lengths] SENTENCE...
  --alsa: murml plays through ALSA's default device (ALSA's pulse plugin to the same server,
  set up by the caller), finding no sound server of its own; aplay, ALSA's own player, plays
  the same WAV through it beside paplay, where it is installed
"""
import array
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time
import wave

RATE = 48000
LEVEL = 0.02  # full scale 1: what counts as sound
QUIET = 0.6  # seconds of silence between runs
# The sentence with a pause of a second, and sentences of 0.52, 0.94, 1.61 and 2.61 s (the
# last with the pause); the 8.29 s one is the sentence itself.
PAUSED = "hello there del10 sp5 who is it sp yes no 1 2 3 4 5 6 7 8 9 10 what was that say"
LENGTHS = ["hello", "hello there", "hello there sp5 who is it", "hello there del10 sp5 who is it"]


class Monitor:
    """The sink's monitor as (arrival time in ns, samples) chunks."""

    def __init__(self, latency_ms):
        self.chunks = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(
            ["parec", "--device=speaker.monitor", "--raw", "--format=s16le", "--channels=1",
             "--rate=%d" % RATE, "--latency-msec=%d" % latency_ms], stdout=subprocess.PIPE,
            bufsize=0)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        time.sleep(0.5)

    def read(self):
        carry = b""
        while True:
            data = self.proc.stdout.read(4096)
            if not data:
                return
            now = time.time_ns()
            data = carry + data
            whole = len(data) - len(data) % 2
            carry = data[whole:]
            samples = array.array("h", data[:whole])
            with self.lock:
                self.chunks.append((now, samples))

    def all(self):
        with self.lock:
            return [s for _, samples in self.chunks for s in samples]

    def since(self, start_ns):
        """(time of each sample in ns, sample) from start_ns on, in order."""
        out = []
        with self.lock:
            chunks = list(self.chunks)
        for arrived, samples in chunks:
            n = len(samples)
            first = arrived - n * 1_000_000_000 // RATE
            if arrived < start_ns:
                continue
            for i, s in enumerate(samples):
                t = first + (i + 1) * 1_000_000_000 // RATE
                if t >= start_ns:
                    out.append((t, s))
        return out

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def run(command, env):
    """CPU ms, (voluntary, involuntary) context switches, seconds from exec to exit, exec time
    in ns."""
    start = time.time_ns()
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    ended = time.time_ns()
    if status != 0:
        sys.exit("%s ended with status %d" % (command[0], status))
    cpu_ms = (usage.ru_utime + usage.ru_stime) * 1000
    return cpu_ms, (usage.ru_nvcsw, usage.ru_nivcsw), (ended - start) / 1e9, start


def onset(monitor, start_ns):
    """Host time in ns at which the first sound after start_ns reached the sink."""
    time.sleep(QUIET)
    level = LEVEL * 32768
    for t, s in monitor.since(start_ns):
        if abs(s) > level:
            return t
    return None


def play_heard(command, env):
    """The recorded sound's active seconds and energy."""
    monitor = Monitor(10)
    run(command, env)
    time.sleep(QUIET)
    monitor.stop()
    samples = monitor.all()
    loud = [i for i, s in enumerate(samples) if abs(s) > LEVEL * 32768]
    if not loud:
        return 0.0, 0.0
    return (loud[-1] - loud[0]) / RATE, sum((s / 32768.0) ** 2 for s in samples)


def peak_kb(command, env):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def wav_figures(path):
    with wave.open(path) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    loud = [i for i, s in enumerate(samples) if abs(s) > LEVEL * 32768]
    seconds = len(samples) / RATE
    return seconds, (loud[-1] - loud[0]) / RATE, sum((s / 32768.0) ** 2 for s in samples)


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    murml, work, rounds, first_runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    options = [a for a in sys.argv[5:] if a.startswith("--")]
    sentence = [a for a in sys.argv[5:] if not a.startswith("--")]
    os.chdir(work)
    # Each case: its tokens and murml's WAV render of them, which paplay plays.
    cases = {"sentence": sentence, "paused": PAUSED.split(), "it": ["it"]}
    if "--lengths" in options:
        cases.update({"length%d" % i: text.split() for i, text in enumerate(LENGTHS)})
    for name, tokens in cases.items():
        env = dict(os.environ, MURML_AUDIO="wav:%s.wav" % name)
        subprocess.run([murml] + tokens, env=env, check=True)
    seconds, active, energy = wav_figures("sentence.wav")
    paused_seconds = wav_figures("paused.wav")[0]
    device = dict(os.environ, MURML_AUDIO="device")
    murml_device = dict(device)
    envs = {"murml": murml_device, "paplay": device}
    if "--alsa" in options:
        murml_device["PULSE_SERVER"] = "unix:" + os.path.join(work, "no-server")
        if shutil.which("aplay"):
            envs["aplay"] = device

    def command(name, case):
        if name == "murml":
            return [murml] + cases[case]
        return [name, "-q", case + ".wav"] if name == "aplay" else ["paplay", case + ".wav"]

    timed = ["sentence", "paused"] + [c for c in cases if c.startswith("length")]
    figures = {(name, case): {"cpu": [], "voluntary": [], "involuntary": [], "wall": []}
               for name in envs for case in timed}
    for _ in range(rounds):
        for case in timed:
            for name, env in envs.items():
                cpu, (voluntary, involuntary), wall, _ = run(command(name, case), env)
                f = figures[(name, case)]
                f["cpu"].append(cpu)
                f["voluntary"].append(voluntary)
                f["involuntary"].append(involuntary)
                f["wall"].append(wall)
                time.sleep(QUIET)
    heard = {name: {"active": [], "energy": [], "peak": []} for name in envs}
    for _ in range(3):
        for name, env in envs.items():
            got_active, got_energy = play_heard(command(name, "sentence"), env)
            heard[name]["active"].append(got_active)
            heard[name]["energy"].append(got_energy)
            heard[name]["peak"].append(peak_kb(command(name, "sentence"), env))
    monitor = Monitor(2)
    # The first sound after the recorder joins reaches the monitor about 1.5 s late, whoever
    # plays it (the sink settles on the recorder's latency then): one untimed sound first.
    run(command("paplay", "it"), device)
    time.sleep(2.0)
    first = {name: [] for name in envs}
    for _ in range(first_runs):
        for name, env in envs.items():
            _, _, _, start = run(command(name, "it"), env)
            heard_at = onset(monitor, start)
            if heard_at is not None:
                first[name].append((heard_at - start) / 1e6)
    monitor.stop()

    print("sentence: %d tokens, %.3f s of audio (active %.3f s, energy %.1f), %d rounds; "
          "with a pause: %.3f s" % (len(sentence), seconds, active, energy, rounds,
                                   paused_seconds))
    # murml, paplay, their ratio, then any other player's figure.
    others = [name for name in envs if name not in ("murml", "paplay")]
    print("%-44s %12s %12s %8s" % ("median", "murml", "paplay", "ratio") +
          "".join(" %12s" % name for name in others))

    def row(label, values, fmt="%12.3f"):
        m, p = values["murml"], values["paplay"]
        print(("%-44s " + fmt + " " + fmt + " %8.2f") % (label, m, p, m / p if p else float("nan")) +
              "".join(" " + fmt % values[name] for name in others))

    def timed_row(label, case, key, scale, fmt="%12.3f"):
        row(label, {name: median(figures[(name, case)][key]) * scale for name in envs}, fmt)

    for case, label, length in (("sentence", "", seconds), ("paused", " (pause)", paused_seconds)):
        timed_row("client CPU, ms per s of speech" + label, case, "cpu", 1 / length)
        timed_row("voluntary switches per s of speech" + label, case, "voluntary", 1 / length,
                  "%12.2f")
        timed_row("involuntary switches per s" + label, case, "involuntary", 1 / length,
                  "%12.2f")
    for case in ["sentence"] + [c for c in timed if c.startswith("length")]:
        walls = {name: median(figures[(name, case)]["wall"]) for name in envs}
        m, p = walls["murml"], walls["paplay"]
        length = wav_figures(case + ".wav")[0]
        print("%-44s %12.3f %12.3f %+8.3f" % ("exec to exit, s, %.2f s of audio (m - p)" % length,
                                              m, p, m - p) +
              "".join(" %12.3f" % walls[name] for name in others))
    row("peak memory, MB (3 runs)", {n: median(heard[n]["peak"]) / 1024 for n in envs}, "%12.2f")
    row("sound heard, active s (3 runs)", {n: median(heard[n]["active"]) for n in envs})
    row("sound heard, energy (3 runs)", {n: median(heard[n]["energy"]) for n in envs}, "%12.1f")
    for name in envs:
        print("%-8s exec to first sample, ms, in run order: %s" %
              (name, " ".join("%.1f" % v for v in first[name])))
        values = sorted(first[name])
        if values:
            print("%-8s exec to first sample at the sink, ms, %d runs: median %.1f, worst %.1f, "
                  "best %.1f, over 20 ms: %d" % (name, len(values), median(values), values[-1],
                                                  values[0], sum(v > 20 for v in values)))
        else:
            print("%-8s exec to first sample: no sound heard" % name)


main()

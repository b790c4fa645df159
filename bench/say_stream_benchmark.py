#!/usr/bin/env python3
"""Streaming figures of sorvelin-say, each beside a peer where one exists.

Measures, on Mandarin texts built from the front end's sentence list:
  1. first audio byte: seconds from the start of the process to the first byte of audio on
     standard output (`-f TEXT --raw --quiet`), for one sentence and for a long text; the run is
     then interrupted (SIGINT) and the seconds until it ends are shown too. Peer: `espeak-ng -v cmn
     -f TEXT --stdout`, whose WAV header is not counted as audio.
  2. peak resident memory of a whole `--raw` run into /dev/null: with `--jobs 1` the process
     itself (os.wait4), with `--jobs 2` the main process and the largest process of the run
     (RUSAGE_CHILDREN of a fresh helper process, so no earlier run counts); and the ratio of the
     largest text to the smallest.
  3. cores: wall time of `--jobs 1` and `--jobs 2` on one text, and the speed-up.
  4. the peer chain on the same text (espeak-ng -v cmn, sox to 8 kHz, speexenc --quality 7,
     speexdec, sox to 16 kHz, joined by pipes unless `--peer-chain files`) against our run with
     the program's default settings.
  5. formats: `-o out.EXT --jobs 1` for every output format: wall time, file size, hours of speech
     (the WAV run's data size over its byte rate) and MB per hour of speech.

Every child process has a time limit; every command line is printed as it is run.

Run from anywhere, after a build (the script never builds):
  python3 bench/say_stream_benchmark.py                      # every measure, 1 run each
  python3 bench/say_stream_benchmark.py --only 1,3 --runs 3  # some measures, median of 3
  python3 bench/say_stream_benchmark.py --memory-sizes 100000,1000000 --cores-size 200000
  python3 bench/say_stream_benchmark.py --without-jobs       # a program without --jobs/--quiet
"""

import argparse
import json
import os
import resource
import select
import shlex
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SENTENCES = ROOT / "platform/speech-engine/chinese/data/cpp/dev.sent"
MARKER = "\u2581"  # '▁': a word-boundary marker of the sentence list, not text
FORMATS = ["wav", "flac", "ogg", "opus", "mp3"]
# How long an interrupted run may take to end before it is killed.
STOP_GRACE_SECONDS = 10.0
# The helper's own start and report, on top of the measured command's limit.
HELPER_MARGIN_SECONDS = 30.0


# ----------------------------------------------------------------------------- texts

def sentence_lines():
    """The sentences of the list, markers deleted, empty lines dropped."""
    text = SENTENCES.read_text(encoding="utf-8").replace(MARKER, "")
    return [line for line in text.splitlines() if line.strip()]


def build_text(lines, size):
    """The sentences repeated and cut at the last line end within `size` UTF-8 bytes."""
    encoded = [(line + "\n").encode("utf-8") for line in lines]
    if len(encoded[0]) > size:
        raise SystemExit(f"text size {size} is smaller than the first sentence "
                         f"({len(encoded[0])} bytes)")
    out = bytearray()
    while True:
        for line in encoded:
            if len(out) + len(line) > size:
                return bytes(out)
            out += line


def write_text(work, lines, size):
    path = Path(work) / f"text-{size}.txt"
    if not path.exists():
        path.write_bytes(build_text(lines, size))
    return path


def write_sentence(work, lines):
    path = Path(work) / "sentence.txt"
    path.write_bytes((lines[0] + "\n").encode("utf-8"))
    return path


# ----------------------------------------------------------------------------- running

def show(command):
    """Prints a command line exactly as it is run."""
    text = command if isinstance(command, str) else shlex.join(str(part) for part in command)
    print(f"  $ {text}", flush=True)


def tail(path, lines=3):
    try:
        return " | ".join(Path(path).read_text(errors="replace").strip().splitlines()[-lines:])
    except OSError:
        return ""


def helper_main(argv):
    """Runs one command in this fresh process and prints its figures as JSON.

    A fresh process because RUSAGE_CHILDREN keeps the largest process ever waited for: in the
    benchmark itself it would carry the figures of every earlier run.
    argv: TIMEOUT STDOUT STDERR SHELL(0/1) -- COMMAND...
    """
    timeout, stdout_path, stderr_path, shell = float(argv[0]), argv[1], argv[2], argv[3] == "1"
    command = argv[5:] if not shell else argv[5]
    with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   shell=shell, executable="/bin/bash" if shell else None,
                                   start_new_session=True)
        timed_out = threading.Event()

        def kill_group():
            timed_out.set()
            kill_process_group(process.pid)

        timer = threading.Timer(timeout, kill_group)
        timer.start()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        timer.cancel()
    # Workers that outlived the main process would spoil every later figure.
    left_behind = group_alive(process.pid)
    kill_process_group(process.pid)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(json.dumps({
        "wall": wall,
        "exit": os.waitstatus_to_exitcode(status),
        "timed_out": timed_out.is_set(),
        "left_behind": left_behind,
        "self_maxrss_kib": usage.ru_maxrss,
        "largest_maxrss_kib": children.ru_maxrss,
        "cpu": children.ru_utime + children.ru_stime,
    }))


def kill_process_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class RunFailed(Exception):
    pass


def run_to_end(command, timeout, stdout="/dev/null", shell=False, work="."):
    """Runs `command` to its end under the helper; returns its figures or raises RunFailed."""
    show(command)
    stderr_path = Path(work) / "stderr.txt"
    argv = [sys.executable, str(Path(__file__).resolve()), "--run-helper",
            str(timeout), str(stdout), str(stderr_path), "1" if shell else "0", "--"]
    argv += [command] if shell else [str(part) for part in command]
    try:
        helper = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=timeout + HELPER_MARGIN_SECONDS)
    except subprocess.TimeoutExpired:
        raise RunFailed("the helper did not report in time")
    if helper.returncode != 0:
        raise RunFailed(f"the helper failed: {helper.stderr.strip()[-300:]}")
    figures = json.loads(helper.stdout)
    if figures["timed_out"]:
        raise RunFailed(f"killed after the limit of {timeout:g} s")
    if figures["exit"] != 0:
        raise RunFailed(f"exit {figures['exit']}: {tail(stderr_path)}")
    if figures["left_behind"]:
        print("    note: processes of the run were still alive after it ended; killed", flush=True)
    return figures


def first_audio_byte(command, timeout, work, header=None):
    """Seconds to the first audio byte on stdout, then SIGINT; returns a dict of figures.

    `header` is a function giving the length of a header before the audio (None while it is
    incomplete), for a peer whose stream starts with one. Standard error goes to a file, so that
    a program that writes much there never stalls on a full pipe.
    """
    show(command)
    stderr_path = Path(work) / "stderr.txt"
    with open(stderr_path, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen([str(part) for part in command], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=err, start_new_session=True)
    try:
        first = read_until_audio(process.stdout.fileno(), header, start + timeout)
        if first is None:
            try:
                code = process.wait(timeout=max(0.0, start + timeout - time.perf_counter()))
            except subprocess.TimeoutExpired:
                raise RunFailed(f"no audio within {timeout:g} s")
            raise RunFailed(f"ended (exit {code}) before any audio: {tail(stderr_path)}")
        stop, note = interrupt(process)
        return {"first": first - start, "stop": stop, "note": note}
    finally:
        kill_process_group(process.pid)
        process.wait(timeout=STOP_GRACE_SECONDS)
        process.stdout.close()


def read_until_audio(fd, header, deadline):
    """Reads `fd` until a byte past the header arrives; returns that moment, or None at its end."""
    received = bytearray()
    while True:
        left = deadline - time.perf_counter()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return None
        chunk = os.read(fd, 65536)
        now = time.perf_counter()
        if not chunk:
            return None
        received += chunk
        skip = header(received) if header else 0
        if skip is not None and len(received) > skip:
            return now


def interrupt(process):
    """SIGINT to the program alone, as its caller would; reads on so it never blocks on the pipe.

    Returns the seconds it took to end and a note: how it ended, and whether it left processes
    of its group behind.
    """
    sent = time.perf_counter()
    process.send_signal(signal.SIGINT)
    deadline = sent + STOP_GRACE_SECONDS
    fd = process.stdout.fileno()
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.perf_counter()))
        if ready and not os.read(fd, 65536):
            break
    try:
        code = process.wait(timeout=max(0.0, deadline - time.perf_counter()))
    except subprocess.TimeoutExpired:
        return None, f"still running {STOP_GRACE_SECONDS:g} s after SIGINT, killed"
    stop = time.perf_counter() - sent
    note = f"exit {code}" if code >= 0 else f"signal {signal.Signals(-code).name}"
    if group_alive(process.pid):
        note += "; left processes behind, killed"
    return stop, note


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def wav_chunks(data):
    """(id, size, offset of the body) of every chunk of a WAV stream whose header is present."""
    offset = 12
    while offset + 8 <= len(data):
        chunk_id, size = data[offset:offset + 4], struct.unpack_from("<I", data, offset + 4)[0]
        yield chunk_id, size, offset + 8
        offset += 8 + size + (size & 1)


def is_wav(data):
    return data[:4] == b"RIFF" and data[8:12] == b"WAVE"


def wav_header_length(data):
    """Bytes before the samples of a WAV stream, or None while the header is incomplete."""
    if len(data) < 12:
        return None
    if not is_wav(data):
        return 0  # not WAV: every byte is audio
    return next((body for chunk_id, _, body in wav_chunks(data) if chunk_id == b"data"), None)


def wav_speech_seconds(path):
    """Seconds of speech in a WAV file: its data chunk over the byte rate of its fmt chunk."""
    data = Path(path).read_bytes()
    if not is_wav(data):
        raise RunFailed(f"{path}: not a WAV file")
    byte_rate = None
    for chunk_id, size, body in wav_chunks(data):
        if chunk_id == b"fmt " and size >= 16 and body + 16 <= len(data):
            byte_rate = struct.unpack_from("<I", data, body + 8)[0]
        if chunk_id == b"data":
            if not byte_rate:
                raise RunFailed(f"{path}: data chunk before any fmt chunk")
            # A streamed file may leave the size unknown; the bytes present are the speech.
            return min(size, len(data) - body) / byte_rate
    raise RunFailed(f"{path}: no data chunk")


def file_kind(path):
    """What a file holds by its first bytes, so that a run that wrote the wrong format shows."""
    try:
        with open(path, "rb") as file:
            head = file.read(64)
    except OSError:
        return "missing"
    if is_wav(head):
        return "wav"
    if head[:4] == b"fLaC":
        return "flac"
    if head[:4] == b"OggS":
        return "opus" if b"OpusHead" in head else "ogg"
    if head[:3] == b"ID3" or (len(head) >= 2 and head[0] == 0xFF and head[1] & 0xE0 == 0xE0):
        return "mp3"
    return "unknown"


# ----------------------------------------------------------------------------- medians

def median_of(runs, measure):
    """The median of `runs` calls of `measure`, each returning a dict of figures; or an error."""
    results = []
    for _ in range(runs):
        try:
            results.append(measure())
        except RunFailed as failure:
            print(f"    failed: {failure}", flush=True)
            return None, str(failure)
    merged = {}
    for key in results[0]:
        values = [r[key] for r in results]
        numeric = all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values)
        merged[key] = statistics.median(values) if numeric else values[-1]
    return merged, None


def cell(value, pattern="{:.3f}", error=None, width=12):
    if value is None:
        return f"{'failed' if error else '-':>{width}}"
    return f"{pattern.format(value):>{width}}"


def wall_and_cpu(figures, error, width=10):
    """The wall and processor seconds of a run, as two cells of a table."""
    return (cell(get(figures, "wall"), "{:.2f}", error, width)
            + cell(get(figures, "cpu"), "{:.2f}", error, width))


def ratio(a, b):
    return a / b if a is not None and b else None


def size_label(size):
    if size >= 1_000_000 and size % 1_000_000 == 0:
        return f"{size // 1_000_000} MB"
    if size >= 1000 and size % 1000 == 0:
        return f"{size // 1000} KB"
    return f"{size} B"


# ----------------------------------------------------------------------------- measures

class Bench:
    def __init__(self, args, work):
        self.args = args
        self.work = Path(work)
        self.say = Path(args.build) / "bin" / "sorvelin-say"
        self.lines = sentence_lines()

    def text(self, size):
        return write_text(self.work, self.lines, size)

    def say_command(self, text, *options, jobs=None, quiet=True):
        """Our command line; --jobs and --quiet left out for a program that lacks them."""
        command = [self.say, "-f", text, *options]
        if not self.args.without_jobs:
            if jobs is not None:
                command += ["--jobs", str(jobs)]
            if quiet:
                command.append("--quiet")
        return command

    def first_byte(self):
        print("\n1. First audio byte: seconds from process start to the first byte of audio on "
              f"stdout, then SIGINT (median of {self.args.runs})")
        texts = [("one sentence", write_sentence(self.work, self.lines))]
        texts += [(size_label(size), self.text(size)) for size in self.args.first_byte_sizes]
        rows = []
        for label, path in texts:
            ours = self.first_byte_run(self.say_command(path, "--raw"))
            peer = self.first_byte_run(["espeak-ng", "-v", "cmn", "-f", path, "--stdout"],
                                       header=wav_header_length)
            rows.append((label, path.stat().st_size, ours, peer))
        print(f"\n{'text':<14}{'bytes':>9} | {'ours first s':>12}{'stop s':>8}  {'ended':<22}"
              f"| {'peer first s':>12}{'stop s':>8}  {'ended':<14}| {'ours/peer':>9}")
        for label, size, (ours, ours_error), (peer, peer_error) in rows:
            print(f"{label:<14}{size:>9} | {cell(get(ours, 'first'), error=ours_error)}"
                  f"{cell(get(ours, 'stop'), width=8)}  {get(ours, 'note') or '':<22}"
                  f"| {cell(get(peer, 'first'), error=peer_error)}"
                  f"{cell(get(peer, 'stop'), width=8)}"
                  f"  {get(peer, 'note') or '':<14}"
                  f"| {cell(ratio(get(ours, 'first'), get(peer, 'first')), '{:.2f}', width=9)}")
        print("peer: espeak-ng alone (the head of the peer chain); its WAV header is not counted "
              "as audio. stop s: SIGINT to the end of the process.")

    def first_byte_run(self, command, header=None):
        return median_of(self.args.runs,
                         lambda: first_audio_byte(command, self.args.timeout, self.work, header))

    def memory(self):
        sizes = self.args.memory_sizes
        print(f"\n2. Peak resident memory of a whole --raw run into /dev/null, MiB "
              f"(median of {self.args.runs})")
        rows = []
        for size in sizes:
            path = self.text(size)
            one = self.to_end(self.say_command(path, "--raw", jobs=1))
            two = self.to_end(self.say_command(path, "--raw", jobs=2))
            rows.append((size, one, two))
        print(f"\n{'text':<10}{'bytes':>9} | {'jobs 1':>10} | {'jobs 2 main':>12}"
              f"{'largest':>10} | {'jobs 1 wall s':>13}")
        for size, (one, one_error), (two, two_error) in rows:
            print(f"{size_label(size):<10}{Path(self.text(size)).stat().st_size:>9} | "
                  f"{cell(mib(one, 'self_maxrss_kib'), '{:.1f}', one_error, 10)} | "
                  f"{cell(mib(two, 'self_maxrss_kib'), '{:.1f}', two_error, 12)}"
                  f"{cell(mib(two, 'largest_maxrss_kib'), '{:.1f}', two_error, 10)} | "
                  f"{cell(get(one, 'wall'), '{:.1f}', one_error, 13)}")
        if len(rows) >= 2:
            (small, one_small, two_small), (large, one_large, two_large) = rows[0], rows[-1]
            for label, key, big, little in (
                    ("jobs 1", "self_maxrss_kib", one_large, one_small),
                    ("jobs 2 largest", "largest_maxrss_kib", two_large, two_small)):
                value = ratio(mib(big[0], key), mib(little[0], key))
                shown = "-" if value is None else f"{value:.2f}"
                print(f"ratio {size_label(large)} / {size_label(small)} ({label}): {shown} "
                      f"for {large / small:g} times the text")
        print("jobs 1: the process (wait4); jobs 2 main: the main process; largest: the largest "
              "process of the run, main or worker (RUSAGE_CHILDREN).")

    def cores(self):
        size = self.args.cores_size
        path = self.text(size)
        print(f"\n3. Cores: wall time of a --raw run into /dev/null, {size_label(size)} text "
              f"(median of {self.args.runs})")
        one, one_error = self.to_end(self.say_command(path, "--raw", jobs=1))
        two, two_error = self.to_end(self.say_command(path, "--raw", jobs=2))
        print(f"\n{'jobs':<6}{'wall s':>10}{'cpu s':>10}{'speed-up':>10}")
        print(f"{'1':<6}{wall_and_cpu(one, one_error)}"
              f"{cell(1.0 if one else None, '{:.2f}', width=10)}")
        print(f"{'2':<6}{wall_and_cpu(two, two_error)}"
              f"{cell(ratio(get(one, 'wall'), get(two, 'wall')), '{:.2f}', width=10)}")
        print(f"cpu s: processor time of every process of the run; this machine has "
              f"{os.cpu_count()} cores.")

    def peer_chain(self):
        size = self.args.cores_size
        path = self.text(size)
        print(f"\n4. Peer chain, {size_label(size)} text, wall time (median of {self.args.runs}); "
              f"the peer joined by {self.args.peer_chain}")
        ours, ours_error = self.to_end(self.say_command(path, "--raw"))
        peer, peer_error = self.to_end(self.peer_chain_command(path), shell=True)
        print(f"\n{'':<24}{'wall s':>10}{'cpu s':>10}")
        print(f"{'ours (default settings)':<24}{wall_and_cpu(ours, ours_error)}")
        print(f"{'peer chain':<24}{wall_and_cpu(peer, peer_error)}")
        wall = ratio(get(ours, "wall"), get(peer, "wall"))
        cpu = ratio(get(ours, "cpu"), get(peer, "cpu"))
        print(f"{'ours / peer':<24}{cell(wall, '{:.2f}', width=10)}{cell(cpu, '{:.2f}', width=10)}")
        print("ours: --jobs left at the program's default (the number of cores); below 1: ours is "
              "faster.")

    def peer_chain_command(self, text):
        """The peer chain as a shell line: espeak-ng -v cmn, sox to 8 kHz, speexenc quality 7,
        speexdec, sox to 16 kHz."""
        q = shlex.quote
        if self.args.peer_chain == "pipes":
            # speexdec writes raw samples to a pipe: 16-bit mono at the 8 kHz it was given.
            return ("set -o pipefail; "
                    f"espeak-ng -v cmn -f {q(str(text))} --stdout"
                    " | sox -q -t wav - -t wav -r 8000 -"
                    " | speexenc -n --quality 7 - - 2>/dev/null"
                    " | speexdec - - 2>/dev/null"
                    " | sox -q -t raw -r 8000 -e signed -b 16 -c 1 - -t raw -r 16000 /dev/null")
        base = self.work / "peer"
        wav, low, spx, dec, high = (q(f"{base}{end}") for end in
                                    (".wav", "-8k.wav", ".spx", "-dec.wav", "-16k.wav"))
        return (f"espeak-ng -v cmn -f {q(str(text))} -w {wav}"
                f" && sox -q {wav} -r 8000 {low}"
                f" && speexenc -n --quality 7 {low} {spx} 2>/dev/null"
                f" && speexdec {spx} {dec} 2>/dev/null"
                f" && sox -q {dec} -r 16000 {high}")

    def formats(self):
        size = self.args.formats_size
        path = self.text(size)
        print(f"\n5. Formats: -o out.EXT, --jobs 1, {size_label(size)} text "
              f"(median of {self.args.runs})")
        rows = []
        for ext in self.args.formats:
            out = self.work / f"out.{ext}"
            figures, error = self.to_end(self.say_command(path, "-o", out, jobs=1))
            rows.append((ext, out, figures, error))
        hours = None
        for ext, out, figures, _ in rows:
            if ext == "wav" and figures:
                try:
                    hours = wav_speech_seconds(out) / 3600
                except RunFailed as failure:
                    print(f"    no hours of speech: {failure}")
        print(f"\n{'format':<8}{'holds':>8}{'wall s':>9}{'bytes':>12}{'speech h':>10}"
              f"{'MB per h':>10}")
        for ext, out, figures, error in rows:
            size_bytes = out.stat().st_size if figures and out.exists() else None
            kind = file_kind(out) if figures else "-"
            print(f"{ext:<8}{kind:>8}{cell(get(figures, 'wall'), '{:.2f}', error, 9)}"
                  f"{cell(size_bytes, '{:d}', error, 12)}{cell(hours, '{:.4f}', width=10)}"
                  f"{cell(ratio(size_bytes and size_bytes / 1e6, hours), '{:.2f}', width=10)}")
        print("speech h: the WAV run's data size over its byte rate (32000 bytes a second at "
              "16 kHz); MB per h: the file's size in 10^6 bytes per hour of speech;\n"
              "holds: the format the file's first bytes show.")

    def to_end(self, command, shell=False):
        def measure():
            return run_to_end(command, self.args.timeout, shell=shell, work=self.work)
        return median_of(self.args.runs, measure)


def get(figures, key):
    return figures.get(key) if figures else None


def mib(figures, key):
    value = get(figures, key)
    return value / 1024 if value is not None else None


# ----------------------------------------------------------------------------- main

def sizes(text):
    try:
        values = [int(part) for part in text.split(",") if part]
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a list of byte counts: {text!r}")
    if not values or any(value <= 0 for value in values):
        raise argparse.ArgumentTypeError(f"byte counts must be positive: {text!r}")
    return values


def one_size(text):
    return sizes(text)[0]


def measures(text):
    values = sizes(text)
    if any(value > 5 for value in values):
        raise argparse.ArgumentTypeError(f"measures are 1 to 5: {text!r}")
    return values


def format_list(text):
    values = [part for part in text.split(",") if part]
    unknown = [value for value in values if value not in FORMATS]
    if unknown or not values:
        raise argparse.ArgumentTypeError(f"formats are {','.join(FORMATS)}: {text!r}")
    return values


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Streaming figures of sorvelin-say beside its peers "
                    "(see the top of this file).")
    parser.add_argument("--build", default=str(ROOT / "build/default"),
                        help="build folder holding bin/sorvelin-say (default: build/default)")
    parser.add_argument("--only", type=measures, default=[1, 2, 3, 4, 5],
                        help="measures to run, e.g. 1,3 (default: all)")
    parser.add_argument("--runs", type=int, default=1, help="runs of each case; the median counts")
    parser.add_argument("--first-byte-sizes", type=sizes, default=[1_000_000],
                        help="long texts of measure 1, bytes (default 1000000)")
    parser.add_argument("--memory-sizes", type=sizes, default=[100_000, 1_000_000],
                        help="texts of measure 2, bytes (default 100000,1000000)")
    parser.add_argument("--cores-size", type=one_size, default=200_000,
                        help="text of measures 3 and 4, bytes (default 200000)")
    parser.add_argument("--formats-size", type=one_size, default=30_000,
                        help="text of measure 5, bytes (default 30000)")
    parser.add_argument("--formats", type=format_list, default=FORMATS,
                        help=f"output formats of measure 5 (default {','.join(FORMATS)})")
    parser.add_argument("--peer-chain", choices=["pipes", "files"], default="pipes",
                        help="join the peer chain's programs by pipes or through files")
    parser.add_argument("--timeout", type=float, default=1800.0,
                        help="seconds any one run may take before it is killed (default 1800)")
    parser.add_argument("--without-jobs", action="store_true",
                        help="leave out --jobs and --quiet, for a program that lacks them")
    args = parser.parse_args(argv)
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.timeout <= 0:
        parser.error("--timeout must be positive")
    return args


def main(argv):
    if argv[:1] == ["--run-helper"]:
        helper_main(argv[1:])
        return 0
    args = parse_arguments(argv)
    say = Path(args.build) / "bin" / "sorvelin-say"
    if not os.access(say, os.X_OK):
        print(f"error: {say} is missing or not executable; build first", file=sys.stderr)
        return 2
    print(f"sorvelin-say streaming benchmark: {say}; {os.cpu_count()} cores; per-run limit "
          f"{args.timeout:g} s" + ("; without --jobs/--quiet" if args.without_jobs else ""))
    with tempfile.TemporaryDirectory(prefix="say-stream-") as work:
        bench = Bench(args, work)
        steps = {1: bench.first_byte, 2: bench.memory, 3: bench.cores, 4: bench.peer_chain,
                 5: bench.formats}
        for number in sorted(set(args.only)):
            steps[number]()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

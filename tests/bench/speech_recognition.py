#!/usr/bin/env python3
"""How well a machine understands the spoken files (a benchmark, never a test).

Every file of media/speech.tsv in RUN_DIR is given to an offline recogniser
(pocketsphinx with its US English model, at 16 kHz) with a grammar of every
phrase the program says, then with a grammar of the phrases of the file's own
category (letters, numbers, words, shapes, colours, animals, sounds, praise).
A file counts as understood when the recogniser hears exactly its phrase.
Prints both rates for each category and in all, and the misheard files; then
how loud every spoken file is on a small speaker (through a 300 Hz high pass)
against the median word.

    speech_recognition.py SOURCE_DIR RUN_DIR
"""

import array
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

MODEL = "/usr/share/pocketsphinx/model/en-us"
NUMBERS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
           "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"]
# Every category understood at least this well on its own grammar, and on one of every phrase.
TARGET_OWN = 0.90
TARGET_ALL = 0.85
# No spoken file heard more than this far under the median word on a small speaker.
SMALL_SPEAKER_DB = 3.0
CATEGORIES = ["letters", "numbers", "words", "shapes", "colours", "animals", "sounds", "praise"]
# The list's section headings, by their first words, and the category of their entries.
SECTIONS = [("Letters: the letter", "letters"), ("Letters", "words"), ("Numbers", "numbers"), ("Shapes", "shapes"),
            ("Colors", "colours"), ("Animals", "animals"), ("Sounds", "sounds"), ("Praise", "praise"),
            ("Peek-a-Boo's", "words")]
# Words the program says that the model's dictionary lacks.
EXTRA_WORDS = {"ovals": "OW V AH L Z"}


def phrases(speech_list):
    """[(file, phrase, category)]: what each file says, as dictionary words."""
    out = []
    section = ""
    for line in open(speech_list, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if line.startswith("#"):
            # A section heading is a comment line followed by its entries.
            heading = line[1:].strip()
            for start, category in SECTIONS:
                if heading.startswith(start):
                    section = category
                    break
            continue
        if not line.strip():
            continue
        cols = line.split("\t")
        name, text = cols[0], re.sub(r"^(\[(pace|after) [^]]+\]\s*)+", "", cols[1])
        description = cols[2] if len(cols) > 2 else ""
        m = re.match(r"Letter (\w)$", description)
        n = re.match(r"Number (\d+)", description)
        if m:
            phrase = m.group(1).lower()
        elif n:
            phrase = NUMBERS[int(n.group(1))]
        elif ": " in description:
            phrase = description.split(": ", 1)[1]
        else:
            phrase = text
        phrase = re.sub(r"[!.,]", "", phrase.lower()).replace("uh-oh", "uh oh").replace("yo-yo", "yoyo")
        out.append((name, phrase, section))
    return out


def grammar(path, alternatives):
    with open(path, "w") as f:
        f.write("#JSGF V1.0;\ngrammar plinkett;\npublic <phrase> = %s;\n" % " | ".join(sorted(set(alternatives))))


def dictionary(path, words):
    """Writes a dictionary of just `words` (with their variants); None if one is unknown."""
    wanted = set(words)
    lines, found = [], set()
    for line in open(MODEL + "/cmudict-en-us.dict", encoding="utf-8", errors="replace"):
        word = line.split(" ", 1)[0]
        base = word.split("(", 1)[0]
        if base in wanted:
            lines.append(line.rstrip("\n"))
            found.add(base)
    for word, phones in EXTRA_WORDS.items():
        if word in wanted and word not in found:
            lines.append("%s %s" % (word, phones))
            found.add(word)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return sorted(wanted - found)


def recognise(wave, gram, dict_path):
    p = subprocess.run(["pocketsphinx_continuous", "-infile", wave, "-hmm", MODEL + "/en-us", "-dict",
                        dict_path, "-jsgf", gram, "-logfn", "/dev/null"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    return " ".join(p.stdout.decode(errors="replace").split())


def read_wave(path):
    """(samples as floats, rate) of a 16-bit mono wave file."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            return [], w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return [v / 32768.0 for v in data], w.getframerate()


def heard_level_db(samples, rate):
    """A small speaker's level: a fourth-order 300 Hz high pass (two Butterworth
    sections), then the mean power of the 100 ms blocks within 10 dB of the
    loudest, in dB (a listener judges a short sound by its loud part)."""
    k = math.tan(math.pi * 300.0 / rate)
    q = math.sqrt(0.5)
    a0 = 1 + k / q + k * k
    b0, b1, b2, a1, a2 = 1 / a0, -2 / a0, 1 / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0
    x = samples
    for _ in range(2):
        out = []
        x1 = x2 = y1 = y2 = 0.0
        for v in x:
            y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, y
            out.append(y)
        x = out
    block = rate // 10
    power = [sum(v * v for v in x[a:a + block]) / block for a in range(0, len(x) - block + 1, block // 2)]
    if not power:
        return -200.0
    loud = [p for p in power if p >= max(power) * 0.1]
    return 10 * math.log10(sum(loud) / len(loud) + 1e-20)


def small_speaker(run, entries):
    levels = {}
    for name, _, _ in entries:
        samples, rate = read_wave(os.path.join(run, name))
        levels[name] = heard_level_db(samples, rate) if samples else -200.0
    words = sorted(levels[n] for n, _, c in entries if c == "words")
    median = words[len(words) // 2]
    below = sorted((levels[n] - median, n) for n in levels)
    worst = below[0][0]
    print("  small speaker (300 Hz high pass), against the median word: quietest %+.1f dB, loudest %+.1f dB; "
          "target: none under -%.0f dB -> %s" % (worst, below[-1][0], SMALL_SPEAKER_DB,
                                                 "met" if worst >= -SMALL_SPEAKER_DB else "NOT met"))
    print("  " + "  ".join("%s %+.1f" % (n, d) for d, n in below))


def main():
    source, run = sys.argv[1], sys.argv[2]
    if not shutil.which("pocketsphinx_continuous") or not os.path.isdir(MODEL):
        print("  no measurement: pocketsphinx and its model (Debian packages pocketsphinx pocketsphinx-en-us) "
              "are not installed")
        return 0
    entries = phrases(os.path.join(source, "media", "speech.tsv"))
    work = tempfile.mkdtemp(prefix="plinkett-asr-")
    try:
        words = os.path.join(work, "words.dict")
        unknown = dictionary(words, [w for _, p, _ in entries for w in p.split()])
        if unknown:
            print("  no measurement: the model's dictionary lacks " + ", ".join(unknown))
            return 0
        everything = os.path.join(work, "all.gram")
        grammar(everything, [p for _, p, _ in entries])
        per_category = {}
        for section in {s for _, _, s in entries}:
            per_category[section] = os.path.join(work, "section-%d.gram" % len(per_category))
            grammar(per_category[section], [p for _, p, s in entries if s == section])

        def one(entry):
            name, phrase, section = entry
            wave = os.path.join(work, name.lower())
            # Heard as played: out of a quiet room, which the recogniser's
            # noise estimate needs (the files themselves start at once).
            subprocess.run(["sox", "-R", "-D", os.path.join(run, name), "-r", "16000", "-c", "1", "-b", "16", wave, "pad", "0.3",
                            "0.3"],
                           check=True, stdin=subprocess.DEVNULL)
            return name, phrase, recognise(wave, everything, words), recognise(wave, per_category[section], words)

        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(one, entries))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("  understood          own grammar         one grammar of every phrase")
    rows = [(c, [r for r, e in zip(results, entries) if e[2] == c]) for c in CATEGORIES] + [("in all", results)]
    met = True
    for category, rs in rows:
        n = len(rs)
        if not n:
            continue
        own = sum(1 for _, p, _, o in rs if o == p)
        whole = sum(1 for _, p, a, _ in rs if a == p)
        ok = own >= TARGET_OWN * n and whole >= TARGET_ALL * n
        met = met and ok
        print("  %-9s %6.1f %% (%3d of %3d)   %6.1f %% (%3d of %3d)%s"
              % (category, 100.0 * own / n, own, n, 100.0 * whole / n, whole, n,
                 "" if category == "in all" else ("" if ok else "   below target")))
    print("  target: every category %.0f %% on its own grammar, %.0f %% on one of every phrase -> %s"
          % (100 * TARGET_OWN, 100 * TARGET_ALL, "met" if met else "NOT met"))
    misheard = ["%s (%s) heard as '%s'%s" % (name, p, a, "" if o == p else " / '%s'" % o)
                for name, p, a, o in results if a != p or o != p]
    if misheard:
        print("  misheard (every phrase / own grammar): " + "; ".join(misheard))
    small_speaker(run, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())

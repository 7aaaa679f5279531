#!/usr/bin/env python3
"""How well a machine understands the spoken files (a benchmark, never a test).

Every file of media/speech.tsv in RUN_DIR is given to an offline recogniser
(pocketsphinx with its US English model, at 16 kHz) with a grammar of every
phrase the program says, then with a grammar of the phrases of the file's own
activity (its section of the list). A file counts as understood when the
recogniser hears exactly its phrase. Prints both rates and the misheard files.

    speech_recognition.py SOURCE_DIR RUN_DIR
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

MODEL = "/usr/share/pocketsphinx/model/en-us"
NUMBERS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
           "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"]
TARGET = 0.92
# Words the program says that the model's dictionary lacks.
EXTRA_WORDS = {"ovals": "OW V AH L Z"}


def phrases(speech_list):
    """[(file, phrase, section)]: what each file says, as dictionary words."""
    out = []
    section = ""
    for line in open(speech_list, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if line.startswith("#"):
            # A section heading is a comment line followed by its entries;
            # its first word names the activity.
            words = line[1:].split()
            if words and words[0].rstrip(":") in ("Letters", "Numbers", "Shapes", "Colors", "Animals", "Sounds",
                                                   "Praise", "Peek-a-Boo's"):
                section = words[0].rstrip(":")
            continue
        if not line.strip():
            continue
        cols = line.split("\t")
        name, text = cols[0], cols[1]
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
        per_section = {}
        for section in {s for _, _, s in entries}:
            per_section[section] = os.path.join(work, "section-%d.gram" % len(per_section))
            grammar(per_section[section], [p for _, p, s in entries if s == section])

        def one(entry):
            name, phrase, section = entry
            wave = os.path.join(work, name.lower())
            # Heard as played: out of a quiet room, which the recogniser's
            # noise estimate needs (the files themselves start at once).
            subprocess.run(["sox", "-R", "-D", os.path.join(run, name), "-r", "16000", "-c", "1", "-b", "16", wave, "pad", "0.3",
                            "0.3"],
                           check=True, stdin=subprocess.DEVNULL)
            return name, phrase, recognise(wave, everything, words), recognise(wave, per_section[section], words)

        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(one, entries))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    whole = sum(1 for _, p, a, _ in results if a == p)
    section = sum(1 for _, p, _, s in results if s == p)
    n = len(results)
    print("  understood, one grammar of every phrase: %5.1f %%  (%d of %d)   target: %.0f %% -> %s"
          % (100.0 * whole / n, whole, n, 100 * TARGET, "met" if whole >= TARGET * n else "NOT met"))
    print("  understood, a grammar per activity:      %5.1f %%  (%d of %d)" % (100.0 * section / n, section, n))
    misheard = ["%s (%s) heard as '%s'" % (name, p, a) for name, p, a, _ in results if a != p]
    if misheard:
        print("  misheard: " + "; ".join(misheard))
    return 0


if __name__ == "__main__":
    sys.exit(main())

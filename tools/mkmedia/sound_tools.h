#pragma once
// Running the outside tools the sounds are made with (festival, sox,
// fluidsynth), and reading back what they wrote.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "sound_dsp.h"

namespace mkmedia::snd {

using Job = std::pair<QString, QStringList>;  // program, arguments

// Runs the commands, at most `parallel` at a time. False as soon as one
// fails; *error then holds its command and what it printed.
bool runAll(const std::vector<Job>& jobs, int parallel, QString* error,
            const std::function<void(size_t done)>& progress = {});

// sox's arguments to turn any sound file it reads into our rate and one
// channel, as 32-bit float (no rounding before the levelling), with
// `effects` (e.g. "trim 0.2 1.1") applied first.
QStringList soxToFloat(const QString& in, const QString& out, const QStringList& effects = {});

// A wave file's samples, channels mixed; empty if unreadable.
Samples readWaveFile(const QString& path, int* rate);

int cores();

}  // namespace mkmedia::snd

#pragma once
// Sampled sounds: a recipe of notes played on one General MIDI instrument,
// rendered with fluidsynth from a SoundFont.
//
//   # comment
//   program 40               General MIDI program 0..127, or "drums" (the percussion kit)
//   level -3                 loudness relative to the speech, in dB
//   length 1.5               seconds kept (default: the last note's end plus 0.6 s)
//   tune -3                  cents added to every note (a sample's own tuning error)
//   note at=0 dur=0.5 key=C4 vel=100
//
// A key is a MIDI number or a note name (C4 is middle C, 60); in an
// instrument's recipe "played" is the played note and "played+12" an octave
// above. A recipe is a sampled one when it has a "program" line: the same
// folders hold both kinds.
#include <QString>

#include <vector>

#include "sound_dsp.h"

namespace mkmedia::snd {

struct SampledTools {
    QString fluidsynth = QStringLiteral("fluidsynth");
    QString soundFont;
    QString workDir;  // for the MIDI file and fluidsynth's output
};

// True when `recipe` is a sampled recipe (it has a "program" line).
bool isSampledRecipe(const QString& recipe);

// Renders the recipe once for each of `playedKeys` (one -1 for a recipe that
// is not an instrument), all in one run of fluidsynth. On error returns false
// and says why in *error.
bool renderSampled(const QString& recipe, const QString& name, const std::vector<int>& playedKeys,
                   const SampledTools& tools, std::vector<Samples>* out, double* levelDb, QString* error);

}  // namespace mkmedia::snd

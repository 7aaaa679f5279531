#pragma once
// Sound recipes: a small line language that describes a sound as timed
// events (tones, noise, a formant voice), rendered at the run folder's rate.
//
//   # comment
//   level -3                 loudness relative to the speech, in dB
//   length 1.5               total length in seconds (default: the last event's end)
//   reverb wet=0.2 room=0.6 damp=0.4
//   tone  at=0 dur=0.5 f=440 wave=sine ...
//   noise at=0 dur=0.2 bp=2000 q=3 ...
//   voice at=0 dur=0.8 f=120@0,140@0.3 vowel=m@0,u@0.1 ...
//
// Values that change over an event are written value@time,value@time...
// (times in seconds from the event's start, linear in between; frequencies
// glide evenly in pitch). A frequency may be a note name (C4, F#5, Bb3) or,
// in a recipe for an instrument, a multiple of the played note ("1x", "2.01x").
// Every event takes repeat=N every=S (copies S seconds apart), step=SEMITONES
// and fall=DB (change per copy), gain=DB, amp=contour, attack=S, release=S,
// decay=S (exponential), lp=/hp=/bp= contours with res= and q=,
// vib=RATE,SEMITONES, trem=RATE,DEPTH.
#include <QString>

#include "sound_dsp.h"

namespace mkmedia::snd {

struct RenderedSound {
    Samples samples;
    double levelDb = 0;  // the recipe's "level"
};

// Renders recipe text. `name` seeds the noise (so two recipes differ) and
// labels errors; `noteHz` is the played note for an instrument (0 otherwise:
// "x" values are then an error). On error returns false and says why (with
// the line number) in *error.
bool renderRecipe(const QString& text, const QString& name, double noteHz, RenderedSound* out, QString* error);

// The keyboard's notes 0..16 (ten white keys from middle C, then the seven
// black keys from C sharp) as MIDI keys (middle C is 60); -1 outside 0..16.
int noteKey(int note);
// A MIDI key's frequency in Hz, equal-tempered from A4 = 440 Hz.
double keyFrequency(int key);
// A note name (C4, F#5, Bb3) as a MIDI key; -1 if it is not one.
int midiKey(const QString& name);

}  // namespace mkmedia::snd

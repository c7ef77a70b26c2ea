/*
 * Synthesises each effect and music by adding tones, noise and plucked notes into a Synth buffer
 * and turning that into a clip. Effects are short one-shots built in MakeSound; the coins and the
 * two musics are written into a buffer longer than their loop and finished by Loop, which folds
 * the excess back onto the start. Echo and filtering must come before Loop, so that their tails
 * are folded as well. MusicSeconds sets the length of both musics, and their notes are placed in
 * beats from the same tempo constants.
 */
#include "game/audio/GameSoundBank.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "platform/engine/audio/Synth.h"

namespace truco {

using engine::Envelope;
using engine::NoiseSpec;
using engine::Synth;
using engine::ToneSpec;
using engine::Wave;

namespace {

// The bar counts must match the tables in MenuMusic and MatchMusic, which have one row per bar; a
// larger count would read past their ends.
constexpr double kMenuBpm = 96;
constexpr int kMenuBars = 8;
constexpr double kMatchBpm = 124;
constexpr int kMatchBars = 8;

double Hz(int midi) { return Synth::NoteHz(midi); }

// Renders `seconds` plus a tail, then folds the tail onto the start so notes
// ringing over the loop point continue seamlessly on the next pass.
engine::AudioClipPtr Loop(Synth& s, double seconds, const char* name) {
  auto& v = s.samples();
  size_t n = size_t(seconds * s.sampleRate());
  // In the menu music, 20 s long in a 22.5 s buffer, what sounds at 21 s is added to what sounds
  // at 1 s. The buffer is then cut to exactly the loop length.
  for (size_t i = n; i < v.size(); ++i) v[i - n] += v[i];
  v.resize(n);
  // Converted after the fold, so the level is applied to the summed samples.
  return s.ToClip(name, 0.7);
}

// The quick drop from 120 to 45 Hz gives the thump its drum-like attack.
void Kick(Synth& s, double t, double gain) {
  s.Tone({.start = t, .duration = 0.18, .freq = 120, .freqEnd = 45, .wave = Wave::Sine, .gain = gain,
          .env = {0.002, 0.05, 0.4, 0.1}});
}

void Shaker(Synth& s, double t, double gain) {
  s.Noise({.start = t, .duration = 0.06, .gain = gain, .lowpass = 9000, .highpass = 4000,
           .env = {0.003, 0.02, 0.3, 0.03}});
}

void Triangle(Synth& s, double t, double gain, bool open) {
  // The metal triangle of a northeastern trio: a bright inharmonic ring.
  double d = open ? 0.35 : 0.07;
  // The partials are not whole multiples of 2200 Hz, which makes the ring metallic; higher ones
  // are quieter in proportion. The envelope times scale with d, so the damped stroke keeps the
  // shape of the open one.
  for (double ratio : {1.0, 2.76, 5.4})
    s.Tone({.start = t, .duration = d, .freq = 2200 * ratio, .wave = Wave::Sine, .gain = gain / ratio,
            .env = {0.001, d * 0.3, 0.3, d * 0.6}});
}

}  // namespace

double GameSoundBank::MusicSeconds(int music) {
  // Bars times four beats times 60 over the tempo: 1920 / 96 = 20 s for the menu, 1920 / 124 =
  // about 15.5 s for the match. The constants are doubles, so the division keeps its fraction.
  if (music == mainMusic) return kMenuBars * 4 * 60 / kMenuBpm;
  if (music == inGameMusic) return kMatchBars * 4 * 60 / kMatchBpm;
  return 0;
}

// Each case renders into a Synth of its own, whose length is no shorter than the end of its last
// note; keep that when moving or stretching notes.
engine::AudioClipPtr GameSoundBank::MakeSound(int sound) {
  switch (sound) {
    case clickNormal: {
      Synth s(0.07);
      s.Tone({.duration = 0.05, .freq = 1400, .freqEnd = 900, .gain = 0.6, .env = {0.001, 0.015, 0.3, 0.03}});
      s.Noise({.duration = 0.012, .gain = 0.3, .lowpass = 6000, .env = {0.0005, 0.004, 0.2, 0.006}});
      return s.ToClip("clickNormal", 0.55);
    }
    case clickStrong: {
      Synth s(0.14);
      s.Tone({.duration = 0.1, .freq = 700, .freqEnd = 420, .wave = Wave::Triangle, .gain = 0.7,
              .env = {0.001, 0.03, 0.4, 0.06}});
      // The same fall in pitch one octave higher, which brightens the click.
      s.Tone({.duration = 0.08, .freq = 1400, .freqEnd = 840, .gain = 0.3, .env = {0.001, 0.02, 0.3, 0.05}});
      s.Noise({.duration = 0.02, .gain = 0.4, .lowpass = 5000, .env = {0.0005, 0.006, 0.2, 0.01}});
      return s.ToClip("clickStrong", 0.75);
    }
    case cardPlace: {
      // A card slapped on felt: a dull paper snap and a soft thump.
      Synth s(0.16);
      s.Noise({.duration = 0.09, .gain = 0.9, .lowpass = 5200, .lowpassEnd = 700, .highpass = 150,
               .env = {0.001, 0.02, 0.35, 0.05}});
      s.Tone({.duration = 0.07, .freq = 170, .freqEnd = 90, .gain = 0.5, .env = {0.001, 0.02, 0.3, 0.04}});
      return s.ToClip("cardPlace", 0.7);
    }
    case cardSliding: {
      // Cards gathered across the table: a few overlapping swishes.
      Synth s(0.55, engine::AudioClip::kSampleRate, 11);
      // Swishes start 0.09 s apart and last 0.22 s, so neighbours overlap by 0.13 s. Each is
      // quieter than the last, from 0.5 down to 0.26, and the rising lowpass opens the sound.
      for (int i = 0; i < 4; ++i)
        s.Noise({.start = i * 0.09, .duration = 0.22, .gain = 0.5 - 0.08 * i, .lowpass = 1200,
                 .lowpassEnd = 4200, .highpass = 300, .env = {0.06, 0.05, 0.7, 0.1}});
      return s.ToClip("cardSliding", 0.6);
    }
    case denied: {
      Synth s(0.32);
      s.Tone({.duration = 0.13, .freq = Hz(57), .wave = Wave::Square, .gain = 0.35, .env = {0.003, 0.03, 0.7, 0.04}});
      // Four semitones lower, after a gap of 0.02 s.
      s.Tone({.start = 0.15, .duration = 0.16, .freq = Hz(53), .wave = Wave::Square, .gain = 0.35,
              .env = {0.003, 0.03, 0.7, 0.06}});
      return s.ToClip("denied", 0.6);
    }
    case pointWin: {
      Synth s(1.1);
      const int notes[] = {72, 76, 79, 84};
      // A rising C major chord. Each note starts 0.08 s later and is 0.08 s shorter, so all four
      // end together at 0.9 s.
      for (int i = 0; i < 4; ++i) s.Pluck(i * 0.08, Hz(notes[i]), 0.9 - i * 0.08, 0.5);
      for (int i = 0; i < 5; ++i)
        s.Tone({.start = 0.32 + i * 0.05, .duration = 0.25, .freq = Hz(96 + (i % 3) * 2), .gain = 0.06,
                .env = {0.002, 0.05, 0.3, 0.15}});
      s.Echo(0.11, 0.3, 0.25);
      return s.ToClip("pointWin", 0.75);
    }
    case pointLose: {
      Synth s(1.2);
      const int notes[] = {67, 63, 60};
      // A falling C minor chord, whose last note is held for 0.8 s with vibrato; the low C below
      // enters with it at 0.4 s.
      for (int i = 0; i < 3; ++i)
        s.Tone({.start = i * 0.2, .duration = i == 2 ? 0.8 : 0.24, .freq = Hz(notes[i]), .wave = Wave::Triangle,
                .gain = 0.5, .env = {0.01, 0.08, 0.6, i == 2 ? 0.5 : 0.08}, .vibratoHz = 5,
                .vibratoDepth = i == 2 ? 0.25 : 0});
      s.Tone({.start = 0.4, .duration = 0.8, .freq = Hz(48), .wave = Wave::Sine, .gain = 0.3, .env = {0.02, 0.1, 0.6, 0.4}});
      return s.ToClip("pointLose", 0.7);
    }
    case pointEmpate: {
      // Neither up nor down: the same note twice, then a half step and back.
      Synth s(0.9);
      s.Pluck(0, Hz(74), 0.35, 0.5);
      s.Pluck(0.16, Hz(74), 0.35, 0.5);
      s.Pluck(0.32, Hz(73), 0.55, 0.4);
      s.Pluck(0.32, Hz(66), 0.55, 0.25);
      return s.ToClip("pointEmpate", 0.65);
    }
    default: return nullptr;
  }
}

engine::AudioClipPtr GameSoundBank::MakeCoins() {
  // Small metal clinks at uneven times: a few inharmonic partials each.
  const double len = 1.2;
  // The extra 0.4 s holds the last clink, which starts at 1.1 s and rings past the 1.2 s loop
  // point; Loop carries its end over to the start.
  Synth s(len + 0.4, engine::AudioClip::kSampleRate, 17);
  const double at[] = {0.0, 0.11, 0.19, 0.34, 0.42, 0.57, 0.66, 0.78, 0.9, 1.03, 1.1};
  for (size_t i = 0; i < std::size(at); ++i) {
    // Steps through five pitches out of order, so neighbouring coins differ: 2600, 3360, 4120,
    // 2980, 3740 Hz, then round again.
    double base = 2600 + 380 * double((i * 7) % 5);
    for (double ratio : {1.0, 1.47, 2.09, 2.76})
      s.Tone({.start = at[i], .duration = 0.18, .freq = base * ratio, .gain = 0.22 / ratio,
              .env = {0.0008, 0.03, 0.25, 0.12}});
    s.Noise({.start = at[i], .duration = 0.015, .gain = 0.15, .lowpass = 9000, .highpass = 2500,
             .env = {0.0005, 0.005, 0.2, 0.008}});
  }
  return Loop(s, len, "coinSound");
}

engine::AudioClipPtr GameSoundBank::MenuMusic() {
  // A calm nylon-guitar bossa over I - vi - ii - V in C, with a walking bass.
  const double beat = 60 / kMenuBpm;
  const double len = MusicSeconds(mainMusic);
  Synth s(len + 2.5, engine::AudioClip::kSampleRate, 3);
  struct Chord {
    int root;
    int tones[4];
  };
  const Chord chords[8] = {{48, {64, 67, 71, 74}}, {45, {64, 67, 72, 76}}, {50, {65, 69, 72, 76}},
                           {43, {65, 67, 71, 74}}, {48, {64, 67, 71, 76}}, {45, {64, 67, 72, 74}},
                           {50, {65, 69, 72, 77}}, {43, {65, 67, 71, 77}}};
  const double pattern[] = {0, 1.5, 2.5, 3, 3.5};  // the syncopated comping
  for (int bar = 0; bar < kMenuBars; ++bar) {
    const Chord& c = chords[bar];
    double t0 = bar * 4 * beat;
    s.Pluck(t0, Hz(c.root), 1.6 * beat, 0.45);
    // The fifth above the root, on the third beat.
    s.Pluck(t0 + 2 * beat, Hz(c.root + 7), 1.6 * beat, 0.35);
    for (double p : pattern)
      for (int k = 0; k < 4; ++k) s.Pluck(t0 + p * beat + k * 0.012, Hz(c.tones[k]), 0.9 * beat, 0.12);
    // A sparse melody on the second half of the loop.
    if (bar >= 4) {
      // One row for each of bars 4 to 7, hence the bar - 4. Its notes start at beats 0.5, 1.75 and
      // 3, between most of the chords.
      const int melody[4][3] = {{79, 76, 74}, {76, 72, 71}, {77, 74, 72}, {74, 71, 67}};
      for (int k = 0; k < 3; ++k)
        s.Tone({.start = t0 + (0.5 + k * 1.25) * beat, .duration = 1.1 * beat, .freq = Hz(melody[bar - 4][k]),
                .wave = Wave::Triangle, .gain = 0.09, .env = {0.02, 0.1, 0.7, 0.2}, .vibratoHz = 5, .vibratoDepth = 0.12});
    }
    // Eighths, with the even ones on the beat and louder.
    for (int b = 0; b < 8; ++b) Shaker(s, t0 + b * beat / 2, b % 2 ? 0.05 : 0.08);
  }
  // The echo reaches into the 2.5 s tail, so it has to be applied before the fold.
  s.Echo(0.23, 0.25, 0.18);
  return Loop(s, len, "menuAudio");
}

engine::AudioClipPtr GameSoundBank::MatchMusic() {
  // An upbeat forró-style trio: accordion-like reed, triangle and zabumba.
  const double beat = 60 / kMatchBpm;
  const double len = MusicSeconds(inGameMusic);
  Synth s(len + 2.0, engine::AudioClip::kSampleRate, 5);
  const int roots[8] = {50, 50, 55, 57, 50, 50, 55, 57};  // D, D, G, A
  // Eight eighths per bar as MIDI notes; 0 is a rest.
  const int melody[8][8] = {{74, 0, 76, 77, 76, 74, 72, 74}, {69, 0, 0, 72, 74, 0, 72, 69},
                            {71, 0, 74, 79, 78, 76, 74, 0},  {76, 0, 73, 0, 76, 77, 76, 73},
                            {74, 77, 76, 74, 72, 0, 74, 0},  {69, 72, 74, 0, 77, 76, 74, 72},
                            {71, 0, 74, 0, 79, 0, 78, 76},   {76, 73, 69, 0, 73, 0, 74, 0}};
  for (int bar = 0; bar < kMatchBars; ++bar) {
    double t0 = bar * 4 * beat;
    int root = roots[bar];
    // Zabumba: the low drum on 1 and the "and" of 2, a slap on 3.
    Kick(s, t0, 0.55);
    Kick(s, t0 + 1.5 * beat, 0.4);
    s.Noise({.start = t0 + 2 * beat, .duration = 0.08, .gain = 0.25, .lowpass = 2500, .highpass = 300,
             .env = {0.001, 0.02, 0.3, 0.05}});
    Kick(s, t0 + 3 * beat, 0.45);
    // Beats are louder than off-beats, and the open ring falls on the fourth and eighth eighths.
    for (int e = 0; e < 8; ++e) Triangle(s, t0 + e * beat / 2, e % 2 ? 0.03 : 0.05, e % 4 == 3);
    // Bass: root and fifth.
    const double bassAt[] = {0, 1.5, 2, 3};
    // Semitones above the root an octave down: root, fifth, octave, fifth. Over D (50) that plays
    // 38, 45, 50, 45.
    const int bassNote[] = {0, 7, 12, 7};
    for (int k = 0; k < 4; ++k)
      s.Tone({.start = t0 + bassAt[k] * beat, .duration = 0.45 * beat, .freq = Hz(root - 12 + bassNote[k]),
              .wave = Wave::Triangle, .gain = 0.35, .env = {0.005, 0.05, 0.6, 0.06}});
    // Reed chords on the off-beats.
    for (int k = 0; k < 4; ++k)
      for (int iv : {12, 16, 19})
        s.Tone({.start = t0 + (k + 0.5) * beat, .duration = 0.3 * beat, .freq = Hz(root + iv),
                .wave = Wave::Saw, .gain = 0.035, .env = {0.01, 0.04, 0.7, 0.04}});
    // Melody, in eighths.
    for (int e = 0; e < 8; ++e) {
      int note = melody[bar][e];
      if (!note) continue;
      s.Tone({.start = t0 + e * beat / 2, .duration = 0.48 * beat, .freq = Hz(note), .wave = Wave::Saw, .gain = 0.08,
              .env = {0.01, 0.05, 0.75, 0.05}, .vibratoHz = 6, .vibratoDepth = 0.1});
      // Doubles the melody about 0.4% sharp; the slight mistuning makes the two voices beat like
      // paired accordion reeds.
      s.Tone({.start = t0 + e * beat / 2, .duration = 0.48 * beat, .freq = Hz(note) * 1.004, .wave = Wave::Square,
              .gain = 0.04, .env = {0.01, 0.05, 0.75, 0.05}});
    }
  }
  // Softens the bright saw and square waves. It runs over the whole buffer before the fold, tail
  // included.
  s.LowPass(6500);
  return Loop(s, len, "inGameAudio");
}

// SoundController runs this on helper threads, one job per music and possibly both at once, so the
// builders must keep to their local Synth and touch no shared state.
engine::AudioClipPtr GameSoundBank::MakeMusic(int music) {
  if (music == mainMusic) return MenuMusic();
  if (music == inGameMusic) return MatchMusic();
  return nullptr;
}

}  // namespace truco

#pragma once
// A tiny additive synthesiser for the sounds the program makes itself:
// oscillators with pitch glides, filtered noise, ADSR envelopes, a simple
// echo, mixed into a mono float buffer and turned into a clip. Deterministic
// for a seed, so every run sounds the same.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/audio/AudioClip.h"

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw };

struct Envelope {
  double attack = 0.005, decay = 0.05, sustain = 0.6, release = 0.08;
};

struct ToneSpec {
  double start = 0;     // seconds
  double duration = 0.2;
  double freq = 440;
  double freqEnd = 0;   // 0 keeps `freq`; otherwise an exponential glide
  Wave wave = Wave::Sine;
  double gain = 0.5;
  Envelope env;
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
  double pan = 0;  // unused for mono; kept for mixes that go stereo later
};

struct NoiseSpec {
  double start = 0;
  double duration = 0.1;
  double gain = 0.5;
  // One-pole low-pass cutoff glide, Hz; high-pass removes rumble.
  double lowpass = 4000, lowpassEnd = 0, highpass = 80;
  Envelope env;
};

class Synth {
 public:
  explicit Synth(double seconds, int sampleRate = AudioClip::kSampleRate, std::uint64_t seed = 7);

  void Tone(const ToneSpec& t);
  // A plucked, bell-like note: a few decaying partials.
  void Pluck(double start, double freq, double duration, double gain);
  void Noise(const NoiseSpec& n);
  // Two-pole low-pass over the whole buffer: takes the edge off bright mixes.
  void LowPass(double cutoffHz);
  // Feedback echo over the whole buffer.
  void Echo(double delaySeconds, double feedback, double mix);
  // Scales the peak to `peak` (0..1) and writes 16-bit PCM.
  AudioClipPtr ToClip(std::string name, double peak = 0.8) const;

  std::vector<float>& samples() { return samples_; }
  int sampleRate() const { return rate_; }
  static double NoteHz(int midi);

 private:
  double Env(const Envelope& e, double t, double duration) const;
  double NextNoise();

  int rate_;
  std::vector<float> samples_;
  std::uint64_t state_;
};

}  // namespace engine

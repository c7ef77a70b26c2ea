/*
 * Renders sounds into a float buffer of fixed length and turns it into a clip. Tones, plucks and
 * noise are added to what the buffer holds and cut off at its end. LowPass and Echo rework the
 * whole buffer, so they affect only what was added before them. ToClip scales the sum to the
 * wanted peak, so gains matter only relative to each other. The noise is seeded, so the same calls
 * with the same seed repeat the same sound.
 */
#include "platform/engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// PolyBLEP: smooths the jump of a saw or square over one sample so the
// waves do not fold harsh aliases back into the audible band.
double PolyBlep(double t, double dt) {
  // t is the phase and dt the phase step per sample. The correction runs from -1 to 0 just after
  // the wrap and from 0 to 1 just before it.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
}  // namespace

Synth::Synth(double seconds, int sampleRate, std::uint64_t seed)
    : rate_(sampleRate), samples_(size_t(std::max(0.0, seconds) * sampleRate), 0.f), state_(seed) {}

// Note 69 is 440 Hz and 12 notes double it: 81 gives 880.
double Synth::NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

double Synth::Env(const Envelope& e, double t, double duration) const {
  if (t < 0) return 0;
  double level;
  // The strict comparisons skip a zero attack or decay, so neither is divided by.
  if (t < e.attack) level = t / e.attack;
  else if (t < e.attack + e.decay) level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
  else level = e.sustain;
  double releaseStart = duration - e.release;
  // The release scales whatever level was reached: with duration 1 and release 0.2, time 0.9 gives
  // half.
  if (t > releaseStart) level *= std::max(0.0, (duration - t) / e.release);
  return level;
}

double Synth::NextNoise() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // The top 53 bits over 2^52 give 0 up to 2, shifted to -1 up to 1, with 1 excluded.
  return double(z >> 11) / double(1ULL << 52) - 1.0;
}

void Synth::Tone(const ToneSpec& t) {
  size_t first = size_t(std::max(0.0, t.start) * rate_);
  size_t count = size_t(t.duration * rate_);
  // Also keeps the glide step below from dividing by zero.
  if (count == 0) return;
  double phase = 0;
  // Glides and vibrato advance by multiplication, not a pow() per sample.
  double ratio = t.freqEnd > 0 ? t.freqEnd / t.freq : 1;
  // The count-th root of the whole ratio, so count steps multiply up to exactly the end
  // frequency's ratio.
  double glideStep = std::pow(ratio, 1.0 / double(count));
  double f = t.freq;
  double vibC = 1, vibS = 0, vibRotC = 1, vibRotS = 0;
  if (t.vibratoDepth > 0) {
    // The vibrato is a point turned by a fixed angle per sample; vibS is its sine.
    vibRotC = std::cos(kTwoPi * t.vibratoHz / rate_);
    vibRotS = std::sin(kTwoPi * t.vibratoHz / rate_);
    vibC = 1, vibS = 0;
  }
  // Depth is in semitones: 1 swings the frequency by about 5.8%.
  const double vibScale = t.vibratoDepth * std::log(2.0) / 12;
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    double time = double(i) / rate_;
    double fi = f;
    if (t.vibratoDepth > 0) {
      fi *= 1 + vibScale * vibS;  // 2^(d*sin/12) to first order
      double c = vibC * vibRotC - vibS * vibRotS;
      vibS = vibS * vibRotC + vibC * vibRotS;
      vibC = c;
    }
    f *= glideStep;
    // Phase is accumulated, not computed from time, so a changing frequency causes no jump.
    phase += fi / rate_;
    phase -= std::floor(phase);
    double v;
    switch (t.wave) {
      case Wave::Sine: v = std::sin(kTwoPi * phase); break;
      case Wave::Triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
      case Wave::Square: {
        double dt = fi / rate_;
        // The square also jumps at phase 0.5; this shifted phase puts that jump at 0 for PolyBlep.
        double half = phase + 0.5 - std::floor(phase + 0.5);
        v = 0.7 * ((phase < 0.5 ? 1 : -1) + PolyBlep(phase, dt) - PolyBlep(half, dt));
        break;
      }
      default: v = 2 * phase - 1 - PolyBlep(phase, fi / rate_); break;
    }
    samples_[first + i] += float(v * t.gain * Env(t.env, time, t.duration));
  }
}

void Synth::Pluck(double start, double freq, double duration, double gain) {
  // Partials as rotating phasors with per-sample decay: no trig in the loop.
  struct Partial {
    double c, s, rc, rs, amp, decay;
  };
  // Frequency multiple and starting level of each partial.
  const double shape[4][2] = {{1, 1}, {2, 0.45}, {3, 0.2}, {4.2, 0.08}};
  Partial parts[4];
  int n = 0;
  for (const auto& sp : shape) {
    double w = kTwoPi * freq * sp[0] / rate_;
    if (freq * sp[0] >= rate_ / 2.0) continue;  // above Nyquist: would alias
    // Higher partials fade faster: the first decays at 5.5 per second, the last at 13.5.
    parts[n++] = {1, 0, std::cos(w), std::sin(w), sp[1], std::exp(-(3 + 2.5 * sp[0]) / rate_)};
  }
  size_t first = size_t(std::max(0.0, start) * rate_);
  size_t count = size_t(duration * rate_);
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    double time = double(i) / rate_;
    double v = 0;
    for (int k = 0; k < n; ++k) {
      Partial& p = parts[k];
      v += p.amp * p.s;
      double c = p.c * p.rc - p.s * p.rs;
      p.s = p.s * p.rc + p.c * p.rs;
      p.c = c;
      p.amp *= p.decay;
    }
    // Short ramps at both ends avoid clicks.
    double attack = std::min(1.0, time / 0.004);
    double tail = std::min(1.0, (duration - time) / 0.03);
    samples_[first + i] += float(v * gain * attack * std::max(0.0, tail));
  }
}

void Synth::Noise(const NoiseSpec& n) {
  size_t first = size_t(std::max(0.0, n.start) * rate_);
  size_t count = size_t(n.duration * rate_);
  double low = 0, highState = 0, lastIn = 0;
  double endCut = n.lowpassEnd > 0 ? n.lowpassEnd : n.lowpass;
  double hpA = 1.0 / (1.0 + kTwoPi * n.highpass / rate_);
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    double time = double(i) / rate_;
    // The cutoff moves by equal ratios: from 8000 to 2000 Hz it is 4000 halfway.
    double cut = n.lowpass * std::pow(endCut / n.lowpass, time / n.duration);
    double a = 1 - std::exp(-kTwoPi * cut / rate_);
    low += a * (NextNoise() - low);
    highState = hpA * (highState + low - lastIn);
    lastIn = low;
    samples_[first + i] += float(highState * n.gain * Env(n.env, time, n.duration));
  }
}

void Synth::LowPass(double cutoffHz) {
  double a = 1 - std::exp(-kTwoPi * cutoffHz / rate_);
  // Two one-pole filters in series, for a steeper slope than one.
  double s1 = 0, s2 = 0;
  for (float& v : samples_) {
    s1 += a * (v - s1);
    s2 += a * (s1 - s2);
    v = float(s2);
  }
}

void Synth::Echo(double delaySeconds, double feedback, double mix) {
  size_t d = size_t(delaySeconds * rate_);
  if (d == 0) return;
  std::vector<float> wet(samples_.size(), 0.f);
  // Reading wet itself makes the repeats: feedback 0.5 gives 1, 0.5, 0.25. The dry samples stay
  // unchanged until the next loop.
  for (size_t i = d; i < samples_.size(); ++i) wet[i] = float(samples_[i - d] + feedback * wet[i - d]);
  for (size_t i = 0; i < samples_.size(); ++i) samples_[i] += float(mix * wet[i]);
}

AudioClipPtr Synth::ToClip(std::string name, double peak) const {
  float max = 0;
  for (float s : samples_)
    if (std::isfinite(s)) max = std::max(max, std::abs(s));
  // A silent buffer gets scale 0 instead of a division by zero.
  double scale = max > 0 ? peak / max : 0;
  std::vector<std::int16_t> pcm(samples_.size());
  for (size_t i = 0; i < samples_.size(); ++i) {
    // With peak 0.5 and a loudest sample of 2, the scale is 0.25 and that sample becomes 16384.
    double v = std::isfinite(samples_[i]) ? samples_[i] * scale * 32767.0 : 0.0;
    pcm[i] = std::int16_t(std::clamp(std::lround(v), -32767L, 32767L));
  }
  return AudioClip::FromPcm(std::move(name), pcm, rate_);
}

}  // namespace engine

/*
 * Holds the one current output and works out the final level a backend gets. The slot is filled
 * with a silent output on first use and replaced by Open or SetCurrent. An effect gets its level
 * once, when it starts; the music's own volume is remembered and sent again whenever the master
 * volume or the switch changes.
 */
#include "platform/engine/audio/Audio.h"

#include <algorithm>

#include "platform/engine/audio/SdlAudioBackend.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/core/Debug.h"

namespace engine {

namespace {

std::unique_ptr<Audio>& CurrentSlot() {
  static std::unique_ptr<Audio> current;
  return current;
}

// NaN fails the comparison and so becomes 0.
float Clamp01(float v) { return v > 0 ? std::min(v, 1.f) : 0.f; }

}  // namespace

// A null backend is replaced, so the other methods can call backend_ unchecked.
Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
}

Audio& Audio::Current() {
  auto& slot = CurrentSlot();
  if (!slot) slot = std::make_unique<Audio>(std::make_unique<SilentAudioBackend>());
  return *slot;
}

Audio& Audio::Open(AudioOptions options) {
  std::unique_ptr<AudioBackend> backend;
  if (!options.headless) backend = SdlAudioBackend::Open();
  // Covers both the headless case and a device that did not open.
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  Debug::Log("audio: output=" + backend->Name());
  // Keep the settings the game already applied to the silent default.
  auto audio = std::make_unique<Audio>(std::move(backend));
  if (auto& slot = CurrentSlot()) {
    audio->masterVolume_ = slot->masterVolume_;
    audio->soundOn_ = slot->soundOn_;
  }
  // This destroys the previous Audio, so references to it end here.
  CurrentSlot() = std::move(audio);
  return *CurrentSlot();
}

void Audio::SetCurrent(std::unique_ptr<Audio> audio) { CurrentSlot() = std::move(audio); }

bool Audio::PlayEffect(const AudioClipPtr& clip, float volume) {
  float v = EffectiveVolume() * Clamp01(volume);
  if (!clip || v <= 0) return false;
  return backend_->PlayEffect(clip, v);
}

// Unlike an effect, music is started even at level 0, so it can become audible later.
bool Audio::PlayMusic(const AudioClipPtr& clip, bool loop, float volume) {
  if (!clip) return false;
  musicVolume_ = Clamp01(volume);
  return backend_->PlayMusic(clip, EffectiveVolume() * musicVolume_, loop);
}

void Audio::StopMusic() { backend_->StopMusic(); }
void Audio::StopEffects() { backend_->StopEffects(); }
bool Audio::IsMusicPlaying() const { return backend_->IsMusicPlaying(); }

void Audio::SetMasterVolume(float volume) {
  masterVolume_ = Clamp01(volume);
  ApplyMusicVolume();
}

void Audio::SetSoundOn(bool on) {
  soundOn_ = on;
  if (!on) backend_->StopEffects();
  ApplyMusicVolume();
}

// Master 0.5 and music 0.8 send 0.4; with the sound off, 0.
void Audio::ApplyMusicVolume() { backend_->SetMusicVolume(EffectiveVolume() * musicVolume_); }

}  // namespace engine

#pragma once
// The process's sound output: a backend (SDL2_mixer or silent), the master
// volume 0..1 and the sound switch. With the switch off or the volume at 0 no
// effect reaches the device and the music keeps its place at volume 0, so
// switching back on resumes it. Main thread only.
//
// Until a window app opens a device, Current() is a silent output, so
// headless tools, tests and screens never need a sound device.

#include <memory>

#include "platform/engine/audio/AudioBackend.h"

namespace engine {

struct AudioOptions {
  // Never touch a device (tests, --headless, --screenshot).
  bool headless = false;
};

class Audio {
 public:
  explicit Audio(std::unique_ptr<AudioBackend> backend);

  static Audio& Current();
  // Opens the device (or the silent backend when headless or when there is
  // no device) and makes it current. Returns it.
  static Audio& Open(AudioOptions options = {});
  // Makes `audio` current (null restores the silent default); for tests.
  static void SetCurrent(std::unique_ptr<Audio> audio);

  // Volume scales the clip by 0..1 on top of the master volume.
  bool PlayEffect(const AudioClipPtr& clip, float volume = 1);
  bool PlayMusic(const AudioClipPtr& clip, bool loop = true, float volume = 1);
  void StopMusic();
  void StopEffects();
  bool IsMusicPlaying() const;

  // Clamped to 0..1; NaN counts as 0.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  void SetSoundOn(bool on);
  bool soundOn() const { return soundOn_; }
  // What reaches the device: the master volume, or 0 with the sound off.
  float EffectiveVolume() const { return soundOn_ ? masterVolume_ : 0.f; }

  AudioBackend& backend() { return *backend_; }

 private:
  void ApplyMusicVolume();

  std::unique_ptr<AudioBackend> backend_;
  float masterVolume_ = 1;
  bool soundOn_ = true;
  float musicVolume_ = 1;
};

}  // namespace engine

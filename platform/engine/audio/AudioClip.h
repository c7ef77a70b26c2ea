#pragma once
// A sound as an encoded file in memory (WAV or Ogg Vorbis). Clips are
// immutable and shared; a backend decodes a clip once, on first play, and
// keeps the result by the clip's id.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // 16-bit mono PCM at `sampleRate`, wrapped in a WAV header.
  static AudioClipPtr FromPcm(std::string name, std::span<const std::int16_t> samples,
                              int sampleRate = kSampleRate);
  // The whole file, named `name` (the file's stem when empty); null when it
  // cannot be read or is not WAV/Ogg.
  static AudioClipPtr FromFile(const std::filesystem::path& path, std::string name = {});
  static AudioClipPtr FromBytes(std::string name, std::vector<std::uint8_t> bytes);

  const std::string& name() const { return name_; }
  std::uint64_t id() const { return id_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Known for clips made from PCM (0 for files).
  double durationSeconds() const { return duration_; }

  AudioClip(std::string name, std::vector<std::uint8_t> bytes, double duration);

 private:
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  double duration_;
  std::uint64_t id_;
};

}  // namespace engine

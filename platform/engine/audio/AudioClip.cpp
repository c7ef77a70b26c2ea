/*
 * Builds clips from samples, bytes or files, each ending up as an encoded file in memory. Samples
 * get a WAV header written field by field. Bytes and files are checked only by their leading tags,
 * so an accepted clip can still fail to decode later.
 */
#include "platform/engine/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Atomic, so clips made on different threads get different ids. The same bytes loaded twice make
// two clips with two ids.
std::atomic<std::uint64_t> nextClipId{1};

// Lowest byte first whatever the host's order, as WAV needs: 0x01020304 is written 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool LooksLikeAudio(const std::vector<std::uint8_t>& b) {
  // The WAV check reads up to byte 11, so shorter data must be turned away first.
  if (b.size() < 12) return false;
  bool wav = std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
  bool ogg = std::memcmp(b.data(), "OggS", 4) == 0;
  return wav || ogg;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::uint8_t> bytes, double duration)
    : name_(std::move(name)), bytes_(std::move(bytes)), duration_(duration), id_(nextClipId++) {}

AudioClipPtr AudioClip::FromPcm(std::string name, std::span<const std::int16_t> samples, int sampleRate) {
  std::vector<std::uint8_t> out;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, std::uint32_t(sampleRate));
  // Bytes per second, two per mono sample: 88200 at 44100 Hz.
  Put32(out, std::uint32_t(sampleRate) * 2);
  // Bytes per sample frame, then bits per sample.
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, std::uint16_t(s));
  double duration = sampleRate > 0 ? double(samples.size()) / sampleRate : 0;
  return std::make_shared<AudioClip>(std::move(name), std::move(out), duration);
}

AudioClipPtr AudioClip::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
  if (!LooksLikeAudio(bytes)) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), std::move(bytes), 0.0);
}

AudioClipPtr AudioClip::FromFile(const std::filesystem::path& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(name.empty() ? path.stem().string() : std::move(name), std::move(bytes));
}

}  // namespace engine

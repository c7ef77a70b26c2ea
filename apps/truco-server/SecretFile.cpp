/*
 * Fills a secret from a named file or from a systemd credential. Read picks the source and Load
 * does the reading; when no source exists, Read succeeds and leaves the secret as it was.
 */
#include "apps/truco-server/SecretFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/core/Debug.h"

namespace truco {
namespace {

bool Load(const std::string& path, const std::string& flag, std::string* secret, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = flag + ": cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Trailing line ends are dropped, since editors add them; spaces stay part of the secret.
  std::string value = text.str();
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  if (value.empty()) {
    *error = flag + ": " + path + " is empty";
    return false;
  }
  struct stat info {};
  // Any permission bit for group or others brings a warning, not a failure: 0640 & 0077 is 0040.
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 0077) != 0)
    engine::Debug::LogWarning(flag + ": " + path + " can be read by other users; chmod 600 it");
  *secret = std::move(value);
  return true;
}

}  // namespace

bool SecretFile::Read(const std::string& name, const std::string& file, std::string* secret, std::string* error) {
  const std::string flag = "--" + name + "-file";
  if (!file.empty()) {
    if (!secret->empty()) {
      *error = flag + ": --" + name + " is set as well; give one";
      return false;
    }
    return Load(file, flag, secret, error);
  }
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  if (!secret->empty() || !credentials || !*credentials) return true;
  const std::string path = std::string(credentials) + "/" + name;
  std::error_code ec;
  // With an error code this does not throw; a failed lookup counts as no credential.
  if (!std::filesystem::exists(path, ec)) return true;
  return Load(path, "credential " + name, secret, error);
}

}  // namespace truco

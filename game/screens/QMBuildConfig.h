#pragma once
// The build's identity. Only the two version constants are read at run time
// (the contact form); the rest describe the build.

namespace truco {

enum class QMPlatformTarget { Android_GooglePlay, Android_Amazon, Android_Tizen, Apple_iOS, Windows_Store };

class QMBuildConfig {
 public:
  static constexpr const char* COMPANY_NAME = "Kelvaro Jogos";
  static constexpr const char* BUILD_VERSION = "12.0";
  static constexpr const char* BUILD_CODE_VERSION = "12000";
  static constexpr const char* BUNDLE_ID = "kelvaro";
#ifdef TRUCO_FULL_BUNDLE_ID
  static constexpr const char* FULL_BUNDLE_ID = TRUCO_FULL_BUNDLE_ID;
#else
  static constexpr const char* FULL_BUNDLE_ID = "com.kelvaro.truco";
#endif
  static constexpr QMPlatformTarget BUILD_PLATFORM = QMPlatformTarget::Android_GooglePlay;
};

}  // namespace truco

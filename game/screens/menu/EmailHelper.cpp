/*
 * Builds a mailto link with an escaped subject and body and hands it to the device to open, with
 * the account id taken from the current login data.
 */
#include "game/screens/menu/EmailHelper.h"

#include <cstdio>

#include "game/backend/BackendManager.h"
#include "game/util/BuildVersionHelper.h"
#include "platform/engine/device/Device.h"

namespace truco {

std::string EmailHelper::Escape(const std::string& text) {
  std::string out;
  // Unsigned, so a byte above 0x7F prints as two hex digits: "ç" in UTF-8 becomes "%C3%A7".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      // Query-string escaping writes a space as "+"; mail programs want "%20".
      out += "%20";
    } else {
      // Room for the percent sign, two digits and the closing zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string EmailHelper::SupportMailUrl(const std::string& accountId) {
  const std::string subject = std::string("Contato ") + kProductName;
  const std::string body = std::string("Sobre o jogo ") + kProductName + " " + BuildVersionHelper::GetBuildVersionInfo() +
                           " " + accountId + " :\n";
  // The address goes in unescaped, so supportEmail must already be valid in a URL.
  return "mailto:" + supportEmail + "?subject=" + Escape(subject) + "&body=" + Escape(body);
}

void EmailHelper::OpenSupportEmail() {
  engine::Device::OpenUrl(SupportMailUrl(BackendManager::loginData.backendId));
}

}  // namespace truco

/*
 * Attaches an Android device id to the signed-in account, or detaches it, through the client
 * BackendManager holds. Both calls check the session first and otherwise send one request, whose
 * answer later leads to succeed or failed.
 */
#include "game/backend/BackendLink.h"

#include "game/backend/BackendManager.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

void BackendLink::Link(const std::string& id, std::function<void()> succeed, std::function<void()> failed) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "Link failed client not logged in");
    if (failed) failed();
    return;
  }
  BackendManager::Client()->LinkAndroidDeviceId(
      id, true,
      [succeed] {
        Logg::LogInfo(Tag, "Link succeed");
        if (succeed) succeed();
      },
      [succeed, failed](const cloud::ServiceError& e) {
        // The state the caller wants already holds, so error 1119 ends in succeed with no error
        // line; other errors are logged and go to failed.
        if (e.number == kDeviceAlreadyLinked) {
          if (succeed) succeed();
          return;
        }
        Logg::LogError(Tag, "Link failed error=" + e.Report());
        if (failed) failed();
      });
}

void BackendLink::Unlink(std::function<void()> succeed, std::function<void()> failed) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "Unlink failed client not logged in");
    if (failed) failed();
    return;
  }
  BackendManager::Client()->UnlinkAndroidDeviceId(
      [succeed] {
        Logg::LogInfo(Tag, "Unlink succeed");
        if (succeed) succeed();
      },
      [succeed, failed](const cloud::ServiceError& e) {
        // Error 1014 leaves nothing to detach, so a repeated Unlink still ends in succeed.
        if (e.number == kAccountNotLinked) {
          if (succeed) succeed();
          return;
        }
        Logg::LogError(Tag, "Unlink failed error=" + e.Report());
        if (failed) failed();
      });
}

}  // namespace truco

#pragma once
// What a social service tells about its user: the name and the photo
// address. Plain data.

#include <string>

namespace social {

struct UserData {
  std::string nickname;
  std::string url;
  int avatar = 0;  // not filled by any service
};

}  // namespace social

/*
 * Checks how query strings and form bodies decode into a map, and that a request with a malformed
 * query reports no parameters.
 */
#include "platform/net/FormFields.h"

#include <gtest/gtest.h>

#include "platform/net/HttpRequest.h"

namespace net {
namespace {

using Fields = std::map<std::string, std::string>;

TEST(FormFieldsTest, DecodesQueriesAndFormBodies) {
  struct Case {
    const char* text;
    std::optional<Fields> fields;
  };
  // A nullopt marks text refused as a whole: each % needs two hex digits, so both %zz and the
  // cut-off %4 fail.
  const Case cases[] = {
      {"", Fields{}},
      {"a=1&b=x+y%21", Fields{{"a", "1"}, {"b", "x y!"}}},
      {"name=%41", Fields{{"name", "A"}}},  // an escape at the very end
      {"k&=lost&&k2=", Fields{{"k", ""}, {"k2", ""}}},
      {"a=1&a=2", Fields{{"a", "2"}}},
      {"msg=Jo%C3%A3o", Fields{{"msg", "Jo\xC3\xA3o"}}},
      {"a=%zz", std::nullopt},
      {"a=%4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FormFields::Parse(c.text), c.fields) << c.text;
}

TEST(FormFieldsTest, AMalformedQueryGivesNoParameters) {
  HttpRequest request;
  // The bad escape in x costs the valid top as well.
  request.query = "top=20&x=%g1";
  EXPECT_TRUE(request.QueryParams().empty());
  request.query = "top=20";
  EXPECT_EQ(request.QueryParams().at("top"), "20");
}

}  // namespace
}  // namespace net

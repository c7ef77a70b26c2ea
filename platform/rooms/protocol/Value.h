#pragma once
// A typed value as the room service carries it in properties, creation data,
// remote-call arguments and event contents. The type travels with the value,
// so an int stays an int on every client and an absent optional bool stays
// absent (Null). JSON form, one key naming the type:
//   null  {"i":5}  {"f":1.5}  {"b":true}  {"s":"x"}  {"ia":[1,2]}  {"sa":["a"]}
//   {"a":[<value>...]}  {"m":{"key":<value>...}}

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace boost::json {
class value;
}

namespace rooms {

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { Null, Int, Float, Bool, Text, IntArray, TextArray, Array, Map };

  Value() = default;
  Value(std::int32_t v) : data_(v) {}
  Value(float v) : data_(v) {}
  Value(double v) : data_(static_cast<float>(v)) {}
  Value(bool v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(std::vector<std::int32_t> v) : data_(std::move(v)) {}
  Value(std::vector<std::string> v) : data_(std::move(v)) {}
  Value(ValueArray v) : data_(std::make_shared<ValueArray>(std::move(v))) {}
  Value(ValueMap v) : data_(std::make_shared<ValueMap>(std::move(v))) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  bool IsNull() const { return type() == Type::Null; }

  // Typed reads: the value when it has that type, otherwise the fallback.
  std::int32_t AsInt(std::int32_t fallback = 0) const;
  float AsFloat(float fallback = 0.0f) const;  // ints read as floats too
  bool AsBool(bool fallback = false) const;
  std::optional<bool> AsOptionalBool() const;  // Null reads as absent
  const std::string& AsText() const;
  const std::vector<std::int32_t>& AsIntArray() const;
  const std::vector<std::string>& AsTextArray() const;
  const ValueArray& AsArray() const;
  const ValueMap& AsMap() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  boost::json::value ToJson() const;
  // Null on anything that is not a well-formed typed value. depth bounds nesting.
  static std::optional<Value> FromJson(const boost::json::value& json, int depth = 8);

  std::string DebugString() const;

 private:
  std::variant<std::monostate, std::int32_t, float, bool, std::string, std::vector<std::int32_t>,
               std::vector<std::string>, std::shared_ptr<const ValueArray>, std::shared_ptr<const ValueMap>>
      data_;
};

boost::json::value MapToJson(const ValueMap& map);
std::optional<ValueMap> MapFromJson(const boost::json::value& json, int depth = 8);
boost::json::value ArrayToJson(const ValueArray& array);
std::optional<ValueArray> ArrayFromJson(const boost::json::value& json, int depth = 8);
// What FromJson and ArrayFromJson accept, checked without building values:
// for what the server only relays.
bool IsTypedValue(const boost::json::value& json, int depth = 8);
bool IsTypedArray(const boost::json::value& json, int depth = 8);

}  // namespace rooms

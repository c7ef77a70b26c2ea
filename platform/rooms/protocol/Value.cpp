/*
 * Converts values to and from their one-key JSON form and reads them without throwing on a type
 * mismatch. ToJson recurses through ArrayToJson and MapToJson, FromJson through ArrayFromJson and
 * MapFromJson with a depth budget that shrinks at each nested container. One bad element anywhere
 * refuses the whole input. IsTypedValue and IsTypedArray apply the same rules without building
 * anything, so a rule changed in one set must be changed in the other.
 */
#include "platform/rooms/protocol/Value.h"

#include <boost/json.hpp>
#include <cmath>
#include <limits>

namespace rooms {
namespace json = boost::json;

namespace {
// The accessors return references, so their fallbacks for a wrong type have to be objects that
// outlive the call.
const std::string kEmptyText;
const std::vector<std::int32_t> kEmptyInts;
const std::vector<std::string> kEmptyTexts;
const ValueArray kEmptyArray;
const ValueMap kEmptyMap;

// The parser may hold an integer as signed or unsigned 64-bit, so both are range-checked before
// narrowing. A double is refused even when whole: {"i":5.0} is not an int.
std::optional<std::int32_t> ToInt32(const json::value& v) {
  if (v.is_int64()) {
    auto x = v.get_int64();
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(x);
  }
  if (v.is_uint64()) {
    auto x = v.get_uint64();
    if (x > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(x);
  }
  return std::nullopt;
}

// Integers are welcome here, so {"f":2} reads as 2.0. The range is tested while still a double,
// because converting one beyond float's range is undefined; 1e39 is refused rather than becoming
// infinity.
std::optional<float> ToFloat(const json::value& v) {
  double d;
  if (v.is_double()) d = v.get_double();
  else if (v.is_int64()) d = static_cast<double>(v.get_int64());
  else if (v.is_uint64()) d = static_cast<double>(v.get_uint64());
  else return std::nullopt;
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}
}  // namespace

std::int32_t Value::AsInt(std::int32_t fallback) const {
  if (auto p = std::get_if<std::int32_t>(&data_)) return *p;
  return fallback;
}

float Value::AsFloat(float fallback) const {
  if (auto p = std::get_if<float>(&data_)) return *p;
  // Large ints lose precision on this path: 16777217 reads as 16777216.
  if (auto p = std::get_if<std::int32_t>(&data_)) return static_cast<float>(*p);
  return fallback;
}

bool Value::AsBool(bool fallback) const {
  if (auto p = std::get_if<bool>(&data_)) return *p;
  return fallback;
}

std::optional<bool> Value::AsOptionalBool() const {
  if (auto p = std::get_if<bool>(&data_)) return *p;
  return std::nullopt;
}

const std::string& Value::AsText() const {
  if (auto p = std::get_if<std::string>(&data_)) return *p;
  return kEmptyText;
}

const std::vector<std::int32_t>& Value::AsIntArray() const {
  if (auto p = std::get_if<std::vector<std::int32_t>>(&data_)) return *p;
  return kEmptyInts;
}

const std::vector<std::string>& Value::AsTextArray() const {
  if (auto p = std::get_if<std::vector<std::string>>(&data_)) return *p;
  return kEmptyTexts;
}

const ValueArray& Value::AsArray() const {
  // The first star reaches the shared_ptr, the second the array it holds. Copies of a Value share
  // that array, which works because it is const.
  if (auto p = std::get_if<std::shared_ptr<const ValueArray>>(&data_)) return **p;
  return kEmptyArray;
}

const ValueMap& Value::AsMap() const {
  if (auto p = std::get_if<std::shared_ptr<const ValueMap>>(&data_)) return **p;
  return kEmptyMap;
}

bool Value::operator==(const Value& other) const {
  // Types must match first: Int 1 and Float 1 are unequal, although AsFloat reads both as 1.
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Null: return true;
    case Type::Int: return AsInt() == other.AsInt();
    case Type::Float: return AsFloat() == other.AsFloat();
    case Type::Bool: return AsBool() == other.AsBool();
    case Type::Text: return AsText() == other.AsText();
    case Type::IntArray: return AsIntArray() == other.AsIntArray();
    case Type::TextArray: return AsTextArray() == other.AsTextArray();
    // Arrays and maps compare by content, coming back here for each element, not by shared
    // pointer.
    case Type::Array: return AsArray() == other.AsArray();
    case Type::Map: return AsMap() == other.AsMap();
  }
  return false;
}

json::value Value::ToJson() const {
  json::object o;
  switch (type()) {
    case Type::Null: return nullptr;
    case Type::Int: o["i"] = AsInt(); break;
    // Widening a finite float to double is exact, so ToFloat gets the same float back.
    case Type::Float: o["f"] = static_cast<double>(AsFloat()); break;
    case Type::Bool: o["b"] = AsBool(); break;
    case Type::Text: o["s"] = AsText(); break;
    case Type::IntArray: {
      json::array a;
      for (auto v : AsIntArray()) a.push_back(v);
      o["ia"] = std::move(a);
      break;
    }
    case Type::TextArray: {
      json::array a;
      for (const auto& v : AsTextArray()) a.push_back(json::string(v));
      o["sa"] = std::move(a);
      break;
    }
    case Type::Array: o["a"] = ArrayToJson(AsArray()); break;
    case Type::Map: o["m"] = MapToJson(AsMap()); break;
  }
  return o;
}

std::optional<Value> Value::FromJson(const json::value& v, int depth) {
  // Null is accepted before the depth test, so it passes even with no depth left.
  if (v.is_null()) return Value();
  if (depth <= 0 || !v.is_object()) return std::nullopt;
  const auto& o = v.get_object();
  // An object with no key, or with two such as {"i":1,"s":"x"}, has no single type and is refused.
  if (o.size() != 1) return std::nullopt;
  const auto& [key, inner] = *o.begin();
  if (key == "i") {
    auto x = ToInt32(inner);
    if (!x) return std::nullopt;
    return Value(*x);
  }
  if (key == "f") {
    auto x = ToFloat(inner);
    if (!x) return std::nullopt;
    return Value(*x);
  }
  if (key == "b") {
    if (!inner.is_bool()) return std::nullopt;
    return Value(inner.get_bool());
  }
  if (key == "s") {
    if (!inner.is_string()) return std::nullopt;
    return Value(std::string(inner.get_string()));
  }
  if (key == "ia") {
    if (!inner.is_array()) return std::nullopt;
    std::vector<std::int32_t> out;
    out.reserve(inner.get_array().size());
    for (const auto& e : inner.get_array()) {
      auto x = ToInt32(e);
      if (!x) return std::nullopt;
      out.push_back(*x);
    }
    return Value(std::move(out));
  }
  if (key == "sa") {
    if (!inner.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(inner.get_array().size());
    for (const auto& e : inner.get_array()) {
      if (!e.is_string()) return std::nullopt;
      out.emplace_back(e.get_string());
    }
    return Value(std::move(out));
  }
  if (key == "a") {
    // A container costs one level. From the default 8, seven arrays can nest with a number in the
    // innermost; an eighth would get depth 0 and fail, even if empty.
    auto a = ArrayFromJson(inner, depth - 1);
    if (!a) return std::nullopt;
    return Value(std::move(*a));
  }
  if (key == "m") {
    auto m = MapFromJson(inner, depth - 1);
    if (!m) return std::nullopt;
    return Value(std::move(*m));
  }
  return std::nullopt;
}

std::string Value::DebugString() const { return json::serialize(ToJson()); }

// ValueMap is sorted, so keys are written in key order however the map was filled.
json::value MapToJson(const ValueMap& map) {
  json::object o;
  for (const auto& [k, v] : map) o[k] = v.ToJson();
  return o;
}

// Members get the same depth, since FromJson has already taken one off for this map. Called
// directly with 8, the outer map therefore costs nothing and seven more containers fit inside it.
std::optional<ValueMap> MapFromJson(const json::value& json, int depth) {
  if (!json.is_object() || depth <= 0) return std::nullopt;
  ValueMap out;
  for (const auto& [k, v] : json.get_object()) {
    auto value = Value::FromJson(v, depth);
    if (!value) return std::nullopt;
    out[std::string(k)] = std::move(*value);
  }
  return out;
}

json::value ArrayToJson(const ValueArray& array) {
  json::array a;
  a.reserve(array.size());
  for (const auto& v : array) a.push_back(v.ToJson());
  return a;
}

// Treats depth as MapFromJson does: the caller pays for the array, not this function.
std::optional<ValueArray> ArrayFromJson(const json::value& json, int depth) {
  if (!json.is_array() || depth <= 0) return std::nullopt;
  ValueArray out;
  out.reserve(json.get_array().size());
  for (const auto& v : json.get_array()) {
    auto value = Value::FromJson(v, depth);
    if (!value) return std::nullopt;
    out.push_back(std::move(*value));
  }
  return out;
}

// Follows FromJson branch by branch, with the same depth arithmetic, so that it accepts exactly
// what FromJson would.
bool IsTypedValue(const json::value& v, int depth) {
  if (v.is_null()) return true;
  if (depth <= 0 || !v.is_object()) return false;
  const auto& o = v.get_object();
  if (o.size() != 1) return false;
  const auto& [key, inner] = *o.begin();
  if (key == "i") return ToInt32(inner).has_value();
  if (key == "f") return ToFloat(inner).has_value();
  if (key == "b") return inner.is_bool();
  if (key == "s") return inner.is_string();
  if (key == "ia" || key == "sa") {
    if (!inner.is_array()) return false;
    for (const auto& e : inner.get_array())
      if (key == "ia" ? !ToInt32(e) : !e.is_string()) return false;
    return true;
  }
  if (key == "a") return IsTypedArray(inner, depth - 1);
  if (key == "m") {
    // Stands in for the test MapFromJson makes on entry; without it an empty map at depth 1 would
    // pass here but fail in FromJson.
    if (!inner.is_object() || depth - 1 <= 0) return false;
    for (const auto& [k, e] : inner.get_object())
      if (!IsTypedValue(e, depth - 1)) return false;
    return true;
  }
  return false;
}

// Elements keep depth unchanged, matching ArrayFromJson.
bool IsTypedArray(const json::value& v, int depth) {
  if (!v.is_array() || depth <= 0) return false;
  for (const auto& e : v.get_array())
    if (!IsTypedValue(e, depth)) return false;
  return true;
}

}  // namespace rooms

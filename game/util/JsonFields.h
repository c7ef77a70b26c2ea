#pragma once
// Reads a settings record from JSON by its field names (Boost.Describe): a
// field absent from the JSON, or of the wrong kind, keeps its built-in value,
// so old and partial documents still load.

#include <optional>
#include <string>
#include <string_view>

#include <boost/describe.hpp>
#include <boost/json.hpp>
#include <boost/mp11/algorithm.hpp>

namespace truco {

class JsonFields {
 public:
  // Nothing when the text is not a JSON object.
  template <class T>
  static std::optional<T> Parse(std::string_view text) {
    boost::system::error_code ec;
    auto value = boost::json::parse(text, ec);
    if (ec || !value.is_object()) return std::nullopt;
    T record{};
    Fill(value.as_object(), record);
    return record;
  }

  template <class T>
  static void Fill(const boost::json::object& object, T& record) {
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    boost::mp11::mp_for_each<Members>([&](auto member) {
      auto it = object.find(member.name);
      if (it == object.end()) return;
      using Field = std::remove_cvref_t<decltype(record.*member.pointer)>;
      auto parsed = boost::json::try_value_to<Field>(it->value());
      if (parsed) record.*member.pointer = std::move(*parsed);
    });
  }
};

}  // namespace truco

#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace talmod::console {

// A json text's value, as far as a baseline needs one. Strings hold UTF-8.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // String: the value; Number: its literal as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written
    int line = 1;      // where the value starts

    // The member named key, or nullptr.
    const JsonValue* Member(const std::string& key) const;
};

// A text that is not json; line is where the parser stopped.
class JsonError : public std::runtime_error {
  public:
    JsonError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// The whole text must be one json value (RFC 8259), white space around it allowed.
JsonValue ParseJson(const std::string& text);

// A json string literal, quotes included, of UTF-8 text.
std::string JsonString(const std::string& utf8);

}  // namespace talmod::console

/*
 * Parses JSON text into a tree of JsonValue and, in the other direction, writes a string as a JSON
 * literal. ParseJson runs a recursive descent parser whose methods share one cursor and one line
 * counter, both moving only forward. Value picks the branch from the first character and calls
 * itself for members and items; the first error raises JsonError with the current line, so no
 * partial tree gets out. Numbers stay as written and strings are decoded to UTF-8.
 */
#include "console/json.h"

#include "console/text_codec.h"

namespace talmod::console {

namespace {

// Deep enough for any baseline; a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Holds a reference to the text, which must outlive the parser; ParseJson uses it within a single
// expression. Between calls pos_ is at most text_.size(), which Take relies on.
class Parser {
  public:
    explicit Parser(const std::string& text) : text_(text) {}

    JsonValue Document() {
        SkipSpace();
        JsonValue value = Value(0);
        SkipSpace();
        if (pos_ != text_.size()) {
            Fail("text after the end of the json value");
        }
        return value;
    }

  private:
    // Being noreturn, it lets Value and String end in a call to it without returning a value.
    [[noreturn]] void Fail(const std::string& message) { throw JsonError(line_, message); }

    // The only place where lines are counted. That is enough, because a raw LF cannot occur inside
    // a token: String refuses control characters.
    void SkipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // Moves the cursor only on a match and copes with a text that ends early. It does not look at
    // what follows: in "trueish" it takes "true", and the caller then fails on the "i".
    bool Take(const char* word) {
        const std::string w(word);
        if (text_.compare(pos_, w.size(), w) == 0) {
            pos_ += w.size();
            return true;
        }
        return false;
    }

    // Expects the cursor on the first character of the value, so callers skip white space first,
    // and leaves it just behind the value. Depth is the number of enclosing objects and arrays: a
    // value inside 64 of them is accepted, one inside 65 is refused.
    JsonValue Value(int depth) {
        if (depth > kMaxDepth) {
            Fail("json nested too deeply");
        }
        JsonValue value;
        // Stored before the contents are read, as line_ moves on while nested values are parsed.
        value.line = line_;
        if (pos_ >= text_.size()) {
            Fail("the json text ends where a value should be");
        }
        const char c = text_[pos_];
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++pos_;
            SkipSpace();
            // The empty object is handled apart because the loop below demands a member on each
            // round. That also makes a trailing comma, as in {"a":1,}, an error.
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return value;
            }
            for (;;) {
                SkipSpace();
                if (pos_ >= text_.size() || text_[pos_] != '"') {
                    Fail("a json object member must start with a quoted name");
                }
                std::string key = String();
                SkipSpace();
                if (pos_ >= text_.size() || text_[pos_] != ':') {
                    Fail("':' missing after a json member name");
                }
                ++pos_;
                SkipSpace();
                JsonValue member = Value(depth + 1);
                // Repeated names are all kept; Member later finds the first of them.
                value.members.emplace_back(std::move(key), std::move(member));
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == '}') {
                    ++pos_;
                    return value;
                }
                Fail("',' or '}' missing in a json object");
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++pos_;
            SkipSpace();
            // As with objects, only an array without items may close here. After a comma, Value
            // meets the ']' and refuses it.
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return value;
            }
            for (;;) {
                SkipSpace();
                value.items.push_back(Value(depth + 1));
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == ']') {
                    ++pos_;
                    return value;
                }
                Fail("',' or ']' missing in a json array");
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = String();
            return value;
        }
        if (Take("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
            return value;
        }
        if (Take("false")) {
            value.kind = JsonValue::Kind::Bool;
            return value;
        }
        // Kind::Null is the default of a new JsonValue, so nothing has to be set; likewise boolean
        // is already false in the branch above.
        if (Take("null")) {
            return value;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            value.text = Number();
            return value;
        }
        Fail(std::string("unexpected character '") + c + "' in json");
    }

    // Checks the form and returns the literal unchanged, so -12.5e+3 stays exactly that and no
    // digits are lost by conversion. The caller has made sure of a '-' or a digit at the cursor.
    std::string Number() {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                ++pos_;
            }
            return pos_ - from;
        };
        if (text_[pos_] == '-') {
            ++pos_;
        }
        // A leading zero stands alone. Of 012 only the 0 is taken, and the caller then fails on
        // the 1.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (digits() == 0) {
            Fail("a json number needs digits");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) {
                Fail("a json number needs digits after '.'");
            }
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                ++pos_;
            }
            if (digits() == 0) {
                Fail("a json number needs digits in its exponent");
            }
        }
        return text_.substr(start, pos_ - start);
    }

    unsigned Hex4() {
        if (pos_ + 4 > text_.size()) {
            Fail("a json \\u escape needs four hex digits");
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                Fail("a json \\u escape needs four hex digits");
            }
        }
        return value;
    }

    // Expects the cursor on the opening quote, which both callers have checked, and leaves it
    // behind the closing one. Bytes from 0x80 up are copied without checking that they form valid
    // UTF-8.
    std::string String() {
        ++pos_;  // the opening quote
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) {
                Fail("a json string is not closed");
            }
            // Unsigned matters: with a signed char, bytes from 0x80 up would be negative and be
            // refused as control characters below.
            const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"') {
                return out;
            }
            if (c < 0x20) {
                Fail("a control character inside a json string");
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= text_.size()) {
                Fail("a json string is not closed");
            }
            const char e = text_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = Hex4();
                    // Characters above 0xFFFF are written as two escapes, a high and a low
                    // surrogate, each giving ten bits. For D83D and DE00 this is 0x10000 + (0x3D
                    // << 10) + 0x200 = 0x1F600. Half a pair stands for no character and is
                    // refused.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (!Take("\\u")) {
                            Fail("a json surrogate pair is cut");
                        }
                        const unsigned low = Hex4();
                        if (low < 0xDC00 || low >= 0xE000) {
                            Fail("a json surrogate pair is cut");
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        Fail("a json surrogate pair is cut");
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    Fail(std::string("unknown json escape '\\") + e + "'");
            }
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// Searches in written order, so the first of several equal names wins. On a value that is not an
// object members is empty and the result is nullptr. The pointer refers into this value and lasts
// no longer than it.
const JsonValue* JsonValue::Member(const std::string& key) const {
    for (const auto& member : members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

JsonValue ParseJson(const std::string& text) {
    return Parser(text).Document();
}

// Escapes the quote, the backslash and control characters, which String would otherwise refuse or
// misread; all other bytes, UTF-8 sequences included, pass unchanged.
std::string JsonString(const std::string& utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace talmod::console

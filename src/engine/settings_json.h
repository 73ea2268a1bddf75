#pragma once
// A strict JSON reader for the settings file. Unlike a general-purpose parser it keeps what the
// settings reader must judge: every object member in file order (so a key named twice is seen) and
// each number's literal text (so 9000.0 is told apart from 9000).
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace orvane::strict_json {

struct Member;

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    // The unescaped text of a string, or the literal text of a number.
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;

    bool is_null() const { return kind == Kind::Null; }
    bool is_string() const { return kind == Kind::String; }
    // A number written without fraction and exponent.
    bool is_integer_literal() const;
};

struct Member {
    std::string key;
    Value value;
};

// Nesting deeper than this is refused instead of risking the stack.
inline constexpr int max_depth = 128;

// Exactly one JSON value with nothing but blanks, tabs, line feeds and carriage returns around it.
// The input must be valid UTF-8; \u escapes must not leave a surrogate unpaired.
Result<Value> parse(std::string_view text);

}  // namespace orvane::strict_json

/*
 * Parses strict JSON into a tree of Value nodes. The entire text is first checked to be UTF-8,
 * then Parser walks it by recursive descent, with one byte position shared by its methods. A
 * method that succeeds leaves the position just behind what it took. On the first failure fail
 * records a message with the position, and false passes straight up to document, which turns it
 * into the error. Numbers stay as text, so the caller chooses how to convert them.
 */
#include "engine/settings_json.h"

#include "base/text.h"

namespace orvane::strict_json {

// Goes by the spelling: 12 and -0 qualify, 12.0 and 12e0 do not. The size is not limited here, so
// whoever converts the text has to check the range.
bool Value::is_integer_literal() const {
    return kind == Kind::Number && text.find_first_of(".eE") == std::string::npos;
}

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // An invalid sequence decodes as U+FFFD and advances one byte; a real U+FFFD takes three.
        if (next_char(text, pos) == 0xFFFD && pos - start == 1) return false;
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Result<Value> document() {
        Value value;
        skip_space();
        if (!parse_value(value, 0)) return make_error(error_);
        skip_space();
        // Only blanks may follow the value: for "{} x" the position is 3 of 4, and the error names
        // byte 3.
        if (pos_ != text_.size()) return make_error(at("text after the value"));
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;

    // The offset counts bytes from 0, not characters, in the text passed to parse, so byte-order
    // marks that parse_config cut off are not included.
    std::string at(const char* what) const { return std::string(what) + " at byte " + std::to_string(pos_); }
    bool fail(const char* what) {
        error_ = at(what);
        return false;
    }
    bool done() const { return pos_ >= text_.size(); }
    // The end reads as '\0', which matches none of the characters the parser looks for, so a peek
    // needs no end check before it. A real zero byte looks the same; done() tells the two apart.
    char peek() const { return done() ? '\0' : text_[pos_]; }
    void skip_space() {
        while (!done() && is_json_space(text_[pos_])) ++pos_;
    }
    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off word such as tru compares unequal.
        // What follows the word is left to the caller: truex fails on the x.
        if (text_.substr(pos_, word.size()) != word) return fail("unknown literal");
        pos_ += word.size();
        return true;
    }

    bool parse_value(Value& out, int depth) {
        // The outermost value has depth 0 and each nesting adds 1. The test comes before
        // descending further, so the recursion, and with it the use of the stack, stays bounded.
        if (depth > max_depth) return fail("nesting too deep");
        switch (peek()) {
            case '{': return parse_object(out, depth);
            case '[': return parse_array(out, depth);
            case '"': out.kind = Value::Kind::String; return parse_string(out.text);
            case 't': out.kind = Value::Kind::Bool; out.boolean = true; return literal("true");
            case 'f': out.kind = Value::Kind::Bool; out.boolean = false; return literal("false");
            case 'n': out.kind = Value::Kind::Null; return literal("null");
            default:
                if (peek() == '-' || is_digit(peek())) return parse_number(out);
                return fail(done() ? "unexpected end" : "unexpected character");
        }
    }

    // The members of an object or the elements of an array, separated by commas.
    template <typename ParseItem>
    bool parse_sequence(char close, ParseItem&& parse_item) {
        ++pos_;  // the opening bracket
        skip_space();
        // Only here may the closing bracket come without an item before it. After a comma
        // parse_item has to succeed, so [1,] fails.
        if (peek() == close) {
            ++pos_;
            return true;
        }
        while (true) {
            skip_space();
            if (!parse_item()) return false;
            skip_space();
            if (peek() == ',') {
                ++pos_;
            } else if (peek() == close) {
                ++pos_;
                return true;
            } else {
                return fail(close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
    }

    bool parse_object(Value& out, int depth) {
        out.kind = Value::Kind::Object;
        return parse_sequence('}', [&] {
            if (peek() != '"') return fail("expected a key");
            Member member;
            if (!parse_string(member.key)) return false;
            skip_space();
            if (peek() != ':') return fail("expected ':'");
            ++pos_;
            skip_space();
            if (!parse_value(member.value, depth + 1)) return false;
            // Repeated keys are kept, in the order of the text; refusing them is up to the caller.
            out.members.push_back(std::move(member));
            return true;
        });
    }

    bool parse_array(Value& out, int depth) {
        out.kind = Value::Kind::Array;
        return parse_sequence(']', [&] {
            Value item;
            if (!parse_value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            return true;
        });
    }

    bool parse_number(Value& out) {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        // A leading zero stands alone: of 012 only the 0 is taken, and the caller then refuses the
        // 1.
        if (peek() == '0') {
            ++pos_;
        } else if (is_digit(peek())) {
            while (is_digit(peek())) ++pos_;
        } else {
            return fail("expected a digit");
        }
        if (peek() == '.') {
            ++pos_;
            if (!is_digit(peek())) return fail("expected a digit after '.'");
            while (is_digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!is_digit(peek())) return fail("expected an exponent");
            while (is_digit(peek())) ++pos_;
        }
        out.kind = Value::Kind::Number;
        out.text = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool hex4(char32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            // Each digit moves the earlier ones up four bits: 00e9 goes 0, 0, 0xE, 0xE9.
            out <<= 4;
            if (is_digit(c)) out |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<char32_t>(c - 'A' + 10);
            else return fail("bad \\u escape");
        }
        return true;
    }

    bool parse_escape(std::string& out) {
        const char c = peek();
        ++pos_;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return fail("unknown escape");
        }
        char32_t unit;
        if (!hex4(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("unpaired low surrogate");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low;
            if (text_.substr(pos_, 2) != "\\u") return fail("unpaired high surrogate");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("unpaired high surrogate");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, unit);
        return true;
    }

    bool parse_string(std::string& out) {
        ++pos_;  // opening quotation mark
        while (true) {
            if (done()) return fail("unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c == '\\') {
                ++pos_;
                if (!parse_escape(out)) return false;
                continue;
            }
            // The input was checked to be UTF-8 as a whole, so bytes are copied as they stand.
            const std::size_t run_start = pos_;
            // The run takes at least one byte, as the checks above have ruled out every character
            // that ends it, so the outer loop always moves on. It stops before a quotation mark, a
            // backslash, a control character or the end, which the next round handles.
            while (!done() && text_[pos_] != '"' && text_[pos_] != '\\' &&
                   static_cast<unsigned char>(text_[pos_]) >= 0x20)
                ++pos_;
            out.append(text_.substr(run_start, pos_ - run_start));
        }
    }
};

}  // namespace

Result<Value> parse(std::string_view text) {
    if (!is_valid_utf8(text)) return make_error("not valid UTF-8");
    return Parser(text).document();
}

}  // namespace orvane::strict_json

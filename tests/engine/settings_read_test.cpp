/*
 * Runs settings texts through two entry points and compares the outcome with an expected Config.
 * parse_config says whether a text is accepted, and config_from_text returns a Config either way,
 * so a refused text has to give the untouched defaults. The expected value starts from
 * config_defaults() and is edited field by field, which keeps the tables short and ties them to
 * the real defaults. The later tests cover the positional array form with all of its fields and
 * the rules that complete a module order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/settings_file.h"
#include "support/config_print.h"

using namespace orvane;

namespace {

using Edit = std::function<void(Config&)>;

// One row of the table. The expect member does two jobs: whether it is set says if parse_config
// must accept the text, and its body turns the defaults into the expected Config. An empty lambda
// therefore differs from nullptr: {} is accepted and changes nothing, while an empty file is
// refused.
struct ReadCase {
    const char* name;
    std::string text;
    // Null: the text is no settings file and every default is used.
    Edit expect;
};

// The three bytes are U+FEFF in UTF-8. It is a std::string so that + can join it to the literals
// in the table.
std::string bom = "\xEF\xBB\xBF";

// nested_arrays(3) gives "[[[]]]". In the table these arrays sit inside an object, which adds one
// more level. A depth of 100 is accepted and 200 refused, so the limit lies somewhere between and
// its exact place isn't pinned.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Gives a braced list a type. The parentheses of the call also shield its commas inside EXPECT_EQ,
// where the preprocessor would take a bare braced list for several macro arguments.
std::vector<Module> order_of(std::initializer_list<Module> modules) { return modules; }

}  // namespace

TEST(SettingsRead, StrictAboutMalformedLenientAboutMissing) {
    using M = Module;
    // Limits come in pairs where possible: rotate_every takes 4294967295 and refuses 4294967296,
    // lyrics_offset_ms takes -2147483648 and refuses -2147483649. Integers and floats differ in
    // two ways. An integer field refuses 9000.0 and 9e3 even though the value is whole, while a
    // float field takes a plain 1. An integer out of range is an error, while a float out of range
    // becomes infinity with its sign kept. When adding a field, cover both sides of its limit
    // here.
    const std::vector<ReadCase> cases = {
        // the document
        {"empty object", "{}", [](Config&) {}},
        {"one key", R"({"port": 9001})", [](Config& c) { c.port = 9001; }},
        {"white space around", " \t\r\n{\"port\": 9001}\r\n\t ", [](Config& c) { c.port = 9001; }},
        {"one byte-order mark", bom + R"({"port": 9001})", [](Config& c) { c.port = 9001; }},
        {"two byte-order marks", bom + bom + R"({"port": 9001})", [](Config& c) { c.port = 9001; }},
        {"byte-order mark after white space", bom + " " + bom + "{}", nullptr},
        {"empty file", "", nullptr},
        {"only white space", " \n", nullptr},
        {"null document", "null", nullptr},
        {"number document", "9000", nullptr},
        {"string document", R"("port")", nullptr},
        {"bool document", "true", nullptr},
        {"text after the value", "{} x", nullptr},
        {"second value", "{}{}", nullptr},
        {"comma after the value", "{},", nullptr},
        {"trailing comma", R"({"port": 9001,})", nullptr},
        {"trailing comma in array", R"({"messages": ["a",]})", nullptr},
        {"line comment", "// settings\n{}", nullptr},
        {"block comment", R"({"port": 9001 /* test */})", nullptr},
        {"single quotes", "{'port': 9001}", nullptr},
        {"unterminated", R"({"port": 9001)", nullptr},
        {"form feed is no JSON white space", "\f{}", nullptr},
        {"key named twice", R"({"port": 9000, "port": 9000})", nullptr},
        {"key named twice through an escape", R"({"port": 9000, "p\u006frt": 9001})", nullptr},
        {"escaped key", R"({"p\u006frt": 9001})", [](Config& c) { c.port = 9001; }},
        {"keys are case-sensitive", R"({"Port": 1})", [](Config&) {}},

        // unknown keys
        {"unknown key with a valid value", R"({"theme": {"a": [1, -2.5e3, null, true, "x"]}, "port": 9001})",
         [](Config& c) { c.port = 9001; }},
        {"unknown key named twice", R"({"theme": 1, "theme": 2})", [](Config&) {}},
        {"unknown key with a broken literal", R"({"theme": tru, "port": 9001})", nullptr},
        {"unknown key with a broken array", R"({"theme": [1,], "port": 9001})", nullptr},
        {"unknown key with a bad number", R"({"theme": 01})", nullptr},
        {"unknown key with a bad escape", R"({"theme": "\x"})", nullptr},
        {"unknown key nested deep but not too deep", R"({"theme": )" + nested_arrays(100) + "}", [](Config&) {}},
        {"unknown key nested too deep", R"({"theme": )" + nested_arrays(200) + "}", nullptr},

        // integers
        {"port as a float literal", R"({"port": 9000.0})", nullptr},
        {"port with an exponent", R"({"port": 9e3})", nullptr},
        {"port out of range", R"({"port": 70000})", nullptr},
        {"port negative", R"({"port": -1})", nullptr},
        {"port as text", R"({"port": "9000"})", nullptr},
        {"port with a leading zero", R"({"port": 09000})", nullptr},
        {"port at its top", R"({"port": 65535})", [](Config& c) { c.port = 65535; }},
        {"port minus zero", R"({"port": -0})", [](Config& c) { c.port = 0; }},
        {"rotate_every at its top", R"({"rotate_every": 4294967295})",
         [](Config& c) { c.rotate_every = 4294967295u; }},
        {"rotate_every past its top", R"({"rotate_every": 4294967296})", nullptr},
        {"lyrics offset at its bottom", R"({"lyrics_offset_ms": -2147483648})",
         [](Config& c) { c.lyrics_offset_ms = INT32_MIN; }},
        {"lyrics offset past its bottom", R"({"lyrics_offset_ms": -2147483649})", nullptr},
        {"integer beyond 64 bits", R"({"lyrics_offset_ms": 123456789012345678901234567890})", nullptr},

        // floats
        {"float from an integer", R"({"interval_secs": 1})", [](Config& c) { c.interval_secs = 1.0f; }},
        {"float with an exponent", R"({"interval_secs": 2.5E-1})", [](Config& c) { c.interval_secs = 0.25f; }},
        {"float nearest to the decimal", R"({"avatar_height": 0.1})", [](Config& c) { c.avatar_height = 0.1f; }},
        // Just below the midpoint of two floats: a detour through double would round up.
        {"float rounded once", R"({"interval_secs": 1.0000001788139343261718749})",
         [](Config& c) { c.interval_secs = std::nextafter(1.0f, 2.0f); }},
        {"float beyond the range", R"({"quick_hold_secs": 1e39})",
         [](Config& c) { c.quick_hold_secs = INFINITY; }},
        {"float beyond double", R"({"quick_hold_secs": -1e400})",
         [](Config& c) { c.quick_hold_secs = -INFINITY; }},
        {"float as text", R"({"interval_secs": "2.0"})", nullptr},
        {"float null", R"({"interval_secs": null})", nullptr},
        {"float with a bare point", R"({"interval_secs": 2.})", nullptr},

        // bools
        {"bool", R"({"notify_sound": true})", [](Config& c) { c.notify_sound = true; }},
        {"bool as a number", R"({"notify_sound": 1})", nullptr},
        {"bool as text", R"({"notify_sound": "true"})", nullptr},
        {"bool null", R"({"notify_sound": null})", nullptr},

        // texts
        {"text null", R"({"title": null})", nullptr},
        {"text as a number", R"({"title": 5})", nullptr},
        {"text with escapes", R"({"title": "a\u00e9\ud83d\ude00\n\"\\\/\t"})",
         [](Config& c) { c.title = "a\u00e9\U0001F600\n\"\\/\t"; }},
        {"text with raw UTF-8", "{\"title\": \"\xE2\x98\x85 \xF0\x9F\x8E\xB5\"}",
         [](Config& c) { c.title = "\u2605 \U0001F3B5"; }},
        {"text with an unpaired high surrogate", R"({"title": "\ud800x"})", nullptr},
        {"text with an unpaired low surrogate", R"({"title": "\udc00"})", nullptr},
        {"text with a raw control character", "{\"title\": \"a\tb\"}", nullptr},
        {"file with a cut UTF-8 sequence", "{\"title\": \"\xC3\"}", nullptr},
        {"file with an encoded surrogate", "{\"title\": \"\xED\xA0\x80\"}", nullptr},
        {"file with an overlong sequence", "{\"title\": \"\xC0\xAF\"}", nullptr},
        {"invalid UTF-8 in an unknown key", "{\"theme\": \"\xFF\"}", nullptr},

        // enumerations
        {"enumeration by name", R"({"text_fx": "SmallCaps", "accent": "Pink"})",
         [](Config& c) { c.text_fx = TextFx::SmallCaps; c.accent = Accent::Pink; }},
        {"enumeration name of the wrong case", R"({"text_fx": "bold"})", nullptr},
        {"enumeration as an object with null", R"({"text_fx": {"Bold": null}})",
         [](Config& c) { c.text_fx = TextFx::Bold; }},
        {"enumeration object with a value", R"({"text_fx": {"Bold": 1}})", nullptr},
        {"enumeration object with two keys", R"({"text_fx": {"Bold": null, "Normal": null}})", nullptr},
        {"enumeration empty object", R"({"text_fx": {}})", nullptr},
        {"enumeration by number", R"({"accent": 3})", nullptr},
        {"enumeration unknown name", R"({"accent": "Red"})", nullptr},

        // order
        {"order deduplicated then completed", R"({"order": ["Time", "Header", "Time"]})",
         [](Config& c) {
             // The second Time is dropped and the first keeps its place. The seven modules the
             // text doesn't name follow in their default order.
             c.order = order_of({M::Time, M::Header, M::Status, M::Song, M::Progress, M::Lyrics, M::System,
                                 M::Platform, M::Countdown});
         }},
        {"order empty", R"({"order": []})", [](Config&) {}},
        {"order in object form", R"({"order": [{"Countdown": null}, "Song"]})",
         [](Config& c) {
             // Names may be given as a string or as an object with a null value, and one list may
             // mix the two. Both named modules lead, and the other seven are appended in default
             // order.
             c.order = order_of({M::Countdown, M::Song, M::Header, M::Status, M::Progress, M::Lyrics, M::Time,
                                 M::System, M::Platform});
         }},
        {"order with an unknown module", R"({"order": ["Clock"]})", nullptr},
        {"order not a list", R"({"order": "Header"})", nullptr},

        // lists of text
        {"messages empty", R"({"messages": []})", [](Config& c) { c.messages.clear(); }},
        {"messages", R"({"messages": ["one", ""]})", [](Config& c) { c.messages = {"one", ""}; }},
        {"messages with a number", R"({"messages": ["a", 1]})", nullptr},
        {"messages null", R"({"messages": null})", nullptr},

        // saved avatars
        {"avatar objects", R"({"avatars": [{"id": "avtr_1", "name": "One"}, {"name": "Two", "id": "avtr_2"}]})",
         [](Config& c) { c.avatars = {{"avtr_1", "One"}, {"avtr_2", "Two"}}; }},
        {"avatar object without a name", R"({"avatars": [{"id": "avtr_1"}]})",
         [](Config& c) { c.avatars = {{"avtr_1", ""}}; }},
        {"avatar object with other keys", R"({"avatars": [{"id": "avtr_1", "seen": [1, {}], "name": "A"}]})",
         [](Config& c) { c.avatars = {{"avtr_1", "A"}}; }},
        {"avatar object without an id", R"({"avatars": [{"name": "x"}]})", nullptr},
        {"avatar object with the id twice", R"({"avatars": [{"id": "a", "id": "b"}]})", nullptr},
        {"avatar object with the name twice", R"({"avatars": [{"id": "a", "name": "b", "name": "c"}]})", nullptr},
        {"avatar object with a null name", R"({"avatars": [{"id": "a", "name": null}]})", nullptr},
        {"avatar array of id", R"({"avatars": [["avtr_1"]]})", [](Config& c) { c.avatars = {{"avtr_1", ""}}; }},
        {"avatar array of id and name", R"({"avatars": [["avtr_1", "One"]]})",
         [](Config& c) { c.avatars = {{"avtr_1", "One"}}; }},
        {"avatar array empty", R"({"avatars": [[]]})", nullptr},
        {"avatar array too long", R"({"avatars": [["a", "b", "c"]]})", nullptr},
        {"avatar as text", R"({"avatars": ["avtr_1"]})", nullptr},

        // the cookie as plain text (no key here)
        {"plain cookie", R"({"vrc_cookie": "auth=authcookie_x"})",
         [](Config& c) { c.vrc_cookie = "auth=authcookie_x"; }},

        // the positional form
        {"array form empty", "[]", [](Config&) {}},
        {"array form short", R"(["10.0.0.2", 9002, 3.5])",
         [](Config& c) {
             // Elements fill the fields by position, starting with ip, port and interval_secs.
             // Fields past the end of the array keep their defaults, so inserting a field anywhere
             // but at the end would shift the meaning of existing arrays.
             c.ip = "10.0.0.2";
             c.port = 9002;
             c.interval_secs = 3.5f;
         }},
        {"array form with a wrong type", R"(["10.0.0.2", "9002"])", nullptr},
        {"array form order", R"(["h", 1, 1, true, false, ["Song"]])",
         [](Config& c) {
             c.ip = "h";
             c.port = 1;
             // The text has an integer here. A float field takes it in this form too, as it does
             // under a key.
             c.interval_secs = 1;
             c.notify_sound = true;
             c.typing_indicator = false;
             // The order list is completed in the positional form as well: Song moves to the front
             // and the remaining eight follow.
             c.order = order_of({M::Song, M::Header, M::Status, M::Progress, M::Lyrics, M::Time, M::System,
                                 M::Platform, M::Countdown});
         }},
    };

    const CookieProtection no_key;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so an edit made for one case can't leak into the next.
        Config expected = config_defaults();
        // An Edit made from nullptr is empty, and calling it would throw std::bad_function_call.
        // Skipping it leaves the plain defaults as the expected value.
        if (c.expect) c.expect(expected);
        const auto parsed = parse_config(c.text);
        // The message asks for error() only when the parse failed, as a successful result has no
        // error to print.
        EXPECT_EQ(parsed.ok(), c.expect != nullptr) << (parsed.ok() ? "read" : parsed.error());
        // Checked for refused texts too. For {"port": 9001,} the port must be the default and not
        // 9001, so nothing read before the mistake may remain in the result.
        EXPECT_THAT(config_from_text(c.text, no_key), orvane::test::SameConfig(expected));
    }
}

// Counts the fields of the positional form from outside: forty elements are read and a forty-first
// is refused. A new setting needs an element here and, if its value differs from the default, an
// edit below.
TEST(SettingsRead, ArrayFormHoldsAtMostEveryField) {
    // The 40 default values by position, then one too many.
    std::string forty =
        R"(["127.0.0.1", 7, 2.0, false, true, [], false, "", "Bold", true, [], 3, true, true, false, true,)"
        R"( false, 0, true, true, false, false, false, false, true, true, false, false, "New Year", "2027-01-01",)"
        R"( 10.0, "Cyan", false, false, 1.6, true, [["avtr_1", "A"]], "auth=x", true, "https://example.org/api/avatars")";
    // Only the fields edited below may differ from the defaults; the remaining elements must equal
    // them. If a default changes, its literal in the text has to change as well. The sixth
    // element, the order, is an empty list and still yields the default order because it is
    // completed on reading.
    Config expected = config_defaults();
    expected.port = 7;
    expected.text_fx = TextFx::Bold;
    expected.messages.clear();
    expected.accent = Accent::Cyan;
    expected.avatars = {{"avtr_1", "A"}};
    expected.vrc_cookie = "auth=x";
    expected.share_avatars = true;
    expected.index_url = "https://example.org/api/avatars";
    // The array was left open above, so the closing bracket is added here and the next check can
    // put one more element in its place.
    EXPECT_THAT(config_from_text(forty + "]", CookieProtection{}), orvane::test::SameConfig(expected));
    EXPECT_FALSE(parse_config(forty + ", 1]").ok());
}

// Tests the two steps without any JSON. dedup_order keeps the first of each module and adds
// nothing, so four entries become two. normalise_order also appends what is missing.
TEST(SettingsRead, OrderNormalisation) {
    using M = Module;
    EXPECT_EQ(dedup_order({M::Song, M::Song, M::Header, M::Song}), order_of({M::Song, M::Header}));
    // With nothing named, completing the list gives the whole default order, which is why an empty
    // list in the file is harmless.
    EXPECT_EQ(normalise_order({}), config_defaults().order);
    EXPECT_EQ(normalise_order({M::Countdown, M::Header}),
              order_of({M::Countdown, M::Header, M::Status, M::Song, M::Progress, M::Lyrics, M::Time, M::System,
                        M::Platform}));
}

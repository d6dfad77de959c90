// The trace's text: one JSON object a line, fields in the order written, numbers as they were.
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rf {
namespace {

std::string Line(const TraceFields& f, std::string_view event = "e") {
    Tracer t;
    t.CaptureToMemory(true);
    t.Emit(1.25, 7, event, f);
    return t.Lines().at(0);
}

TEST(Trace, ValuesPrintAsTheirKind) {
    const struct {
        TraceValue value;
        const char* text;
    } cases[] = {
        {3, "3"},
        {-3, "-3"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {size_t(12), "12"},
        {0.5, "0.5"},
        {2.0, "2.0"},                  // a whole float stays a float
        {0.1f, "0.10000000149011612"}, // a float is widened, not rounded to look short
        {0.1, "0.1"},
        {std::numeric_limits<double>::infinity(), "null"},
        {true, "true"},
        {false, "false"},
        {"text", "\"text\""},
        {std::string("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\""},
        {std::string_view("ü"), "\"ü\""},
        // bytes that are not UTF-8 (a stray byte, a cut sequence, an overlong form) become U+FFFD
        {std::string("a\xff"
                     "b"),
         "\"a\xEF\xBF\xBD"
         "b\""},
        {std::string("\xC3"), "\"\xEF\xBF\xBD\""},
        {std::string("\xC0\xAF!"), "\"\xEF\xBF\xBD\xEF\xBF\xBD!\""},
        {TraceValue(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Line({{"v", c.value}}), std::string(R"({"t":1.25,"frame":7,"event":"e","v":)") + c.text + "}");
    }
}

TEST(Trace, AnEventNameOrFieldNameThatIsNotUtf8IsWrittenReplaced) {
    EXPECT_EQ(Line({{"k\xfe", 1}}, "tap\xff"),
              "{\"t\":1.25,\"frame\":7,\"event\":\"tap\xEF\xBF\xBD\",\"k\xEF\xBF\xBD\":1}");
}

TEST(Trace, FieldsKeepTheirOrderAndTheFirstOfARepeatedName) {
    EXPECT_EQ(Line({{"b", 1}, {"a", 2}, {"b", 3}}), R"({"t":1.25,"frame":7,"event":"e","b":1,"a":2})");
    EXPECT_EQ(Line({}), R"({"t":1.25,"frame":7,"event":"e"})");

    TraceFields f; // built up by name: setting a name again replaces its value in place
    f["x"] = 1;
    f["y"] = "two";
    f["x"] = 1.5;
    EXPECT_EQ(Line(f), R"({"t":1.25,"frame":7,"event":"e","x":1.5,"y":"two"})");
    // A field named like one of the line's own keys takes that key's place.
    EXPECT_EQ(Line({{"event", "other"}, {"k", 0}}), R"({"t":1.25,"frame":7,"event":"other","k":0})");
}

TEST(Trace, TimeIsRoundedToTheMicrosecond) {
    Tracer t;
    t.CaptureToMemory(true);
    t.Emit(1.0 / 3, 0, "e", {});
    t.Emit(2, 0, "e", {});
    EXPECT_EQ(t.Lines().at(0), R"({"t":0.333333,"frame":0,"event":"e"})");
    EXPECT_EQ(t.Lines().at(1), R"({"t":2.0,"frame":0,"event":"e"})");
}

} // namespace
} // namespace rf

// The record reader and writer: what each kind of value reads as, and what is noted as a problem.
#include <gtest/gtest.h>

#include "engine/services/backend_record.h"

using engine::RecordReader;
using engine::RecordWriter;

namespace {

// Reads the same key in four ways and counts the complaints. For true, the two boolean reads
// succeed and the integer and text reads each note a problem, hence 2; for 7 only the integer read
// succeeds, hence 3. A missing key also gives 3, because the optional read accepts absence,
// whereas a null is present with the wrong kind and gives 4.
TEST(RecordReader, EachKindReadsItsValueOrTheDefaultWithOneProblem) {
  struct Case {
    const char* what;
    const char* json;
    const char* boolText;        // BooleanText("v")
    std::optional<int> integer;  // Integer("v")
    const char* text;            // Text("v")
    std::optional<bool> optionalBool;
    int problems;  // over the four reads
  };
  const Case cases[] = {
      {"true", R"({"v": true})", "True", std::nullopt, "", true, 2},
      {"false", R"({"v": false})", "False", std::nullopt, "", false, 2},
      {"an integer", R"({"v": 7})", "", 7, "", std::nullopt, 3},
      {"a negative integer", R"({"v": -3})", "", -3, "", std::nullopt, 3},
      {"text", R"({"v": "True"})", "", std::nullopt, "True", std::nullopt, 3},
      {"a fraction is no integer", R"({"v": 2.5})", "", std::nullopt, "", std::nullopt, 4},
      {"too large for an int", R"({"v": 99999999999})", "", std::nullopt, "", std::nullopt, 4},
      {"too small for an int", R"({"v": -99999999999})", "", std::nullopt, "", std::nullopt, 4},
      {"null", R"({"v": null})", "", std::nullopt, "", std::nullopt, 4},
      {"a list", R"({"v": [true]})", "", std::nullopt, "", std::nullopt, 4},
      {"missing: the optional read notes nothing", R"({"w": true})", "", std::nullopt, "", std::nullopt, 3},
  };
  for (const Case& c : cases) {
    RecordReader r = RecordReader::FromText(c.json);
    EXPECT_TRUE(r.valid()) << c.what;
    EXPECT_EQ(r.BooleanText("v"), c.boolText) << c.what;
    EXPECT_EQ(r.Integer("v"), c.integer) << c.what;
    EXPECT_EQ(r.Text("v"), c.text) << c.what;
    EXPECT_EQ(r.OptionalBoolean("v"), c.optionalBool) << c.what;
    // Problems are counted for each failed read, not for each key, so a single key can account for
    // all four.
    EXPECT_EQ(static_cast<int>(r.problems().size()), c.problems) << c.what;
  }
}

// Both ends of the range belong to it: 0 and 100 are read, -1 and 101 are not. The value
// -2147483648 fits an int and is still refused, so the range is checked apart from the int's own
// limits.
TEST(RecordReader, ABoundedIntegerOutsideItsRangeReadsAsMissingWithAProblem) {
  struct Case {
    const char* json;
    std::optional<int> read;
  };
  const Case cases[] = {
      {R"({"v": 0})", 0},
      {R"({"v": 100})", 100},
      {R"({"v": -1})", std::nullopt},
      {R"({"v": 101})", std::nullopt},
      {R"({"v": -2147483648})", std::nullopt},
      {R"({"v": 1000000000})", std::nullopt},
  };
  for (const Case& c : cases) {
    RecordReader r = RecordReader::FromText(c.json, "rec");
    EXPECT_EQ(r.Integer("v", 0, 100), c.read) << c.json;
    EXPECT_EQ(r.problems().size(), c.read ? 0u : 1u) << c.json;
    // Compares two truths: the range message must be there exactly when nothing was read, so a
    // message about an accepted value fails as well.
    EXPECT_EQ(r.ProblemLine().find("\"v\" must be from 0 to 100") != std::string::npos, !c.read) << r.ProblemLine();
  }
}

TEST(RecordReader, TextThatIsNoObjectReadsAsAnEmptyRecord) {
  // The texts cover empty input, JSON that is a list, a string or a number, an object cut short,
  // and bytes that are not valid UTF-8. All must end the same way, as a reader that still answers
  // with defaults.
  for (const char* text : {"", "[1,2]", "\"showAD\"", "{\"showAD\": tru", "7", "\xff\xfe"}) {
    RecordReader r = RecordReader::FromText(text, "rec");
    EXPECT_FALSE(r.valid()) << text;
    EXPECT_EQ(r.BooleanText("showAD"), "") << text;
    EXPECT_NE(r.ProblemLine().find("not a JSON object"), std::string::npos) << text;
  }
}

TEST(RecordReader, TextNestedDeeperThanAnyRecordIsRefusedUnread) {
  // Reading the related record copies it: 100,000 levels would exhaust the stack.
  const std::string deep = R"({"objectId": "t1", "DialogInfoID": {"__type": "Object", "x": )" +
                           std::string(100000, '[') + std::string(100000, ']') + "}}";
  RecordReader r = RecordReader::FromText(deep, "rec");
  EXPECT_FALSE(r.valid());
  EXPECT_FALSE(r.Related("DialogInfoID"));
  // The objectId sits at the top level and is well formed, yet it reads as empty: the whole text
  // is refused, not just its deep part.
  EXPECT_EQ(r.Text("objectId"), "");
  EXPECT_NE(r.ProblemLine().find("nested deeper than 64 levels"), std::string::npos) << r.ProblemLine();
}

// What decides is a "__type" that is the text "Object". A number or a list in that place must
// simply mean no related record, and so must a value that is not an object at all.
TEST(RecordReader, OnlyAnInlinedRecordIsReadAsTheRelatedOne) {
  struct Case {
    const char* what;
    const char* json;
    bool read;
  };
  const Case cases[] = {
      {"inlined", R"({"rel": {"__type": "Object", "title": "t"}})", true},
      {"a bare pointer", R"({"rel": {"__type": "Pointer", "objectId": "x"}})", false},
      {"no type", R"({"rel": {"title": "t"}})", false},
      {"a type that is a number", R"({"rel": {"__type": 998, "title": "t"}})", false},
      {"a type that is a list", R"({"rel": {"__type": ["Object"], "title": "t"}})", false},
      {"no record at all", R"({"rel": "Object"})", false},
      {"missing", R"({})", false},
  };
  for (const Case& c : cases) {
    RecordReader r = RecordReader::FromText(c.json);
    auto related = r.Related("rel");
    EXPECT_EQ(related.has_value(), c.read) << c.what;
    if (related) {
      EXPECT_EQ(related->Text("title"), "t") << c.what;
    }
  }
}

TEST(RecordReader, TheProblemLineNamesTheRecordAndEveryBadKey) {
  RecordReader r = RecordReader::FromText(R"({"a": 1, "b": "x"})", "backend record T/1");
  r.Text("a");
  r.Integer("b");
  r.BooleanText("c");
  // The second read of "b" asks for the right kind, so it adds nothing to the problem line but
  // still appears in the list of keys read. That list keeps every read in order, repeats and
  // missing keys included.
  r.Text("b");
  EXPECT_EQ(r.ProblemLine(),
            "backend record T/1: \"a\" is an integer, not text, \"b\" is text, not an integer, \"c\" is missing; "
            "their defaults are used");
  EXPECT_EQ(r.keysRead(), (std::vector<std::string>{"a", "b", "c", "b"}));
  // With no problems the line is empty, so a caller can tell from it that there is nothing to
  // report.
  EXPECT_EQ(RecordReader::FromText(R"({"a": "x"})").ProblemLine(), "");
}

TEST(RecordWriter, KeepsTheOrderWrittenAndTheValuesKinds) {
  RecordWriter w;
  w.Text("zeta", "z\"q");
  w.Boolean("alpha", false);
  w.Integer("mid", -4);
  // Sorted keys would begin with "alpha", so this exact text proves that the order of writing is
  // kept. It also shows the quote escaped, and the boolean and the number written without quotes.
  EXPECT_EQ(w.ToText(), R"({"zeta":"z\"q","alpha":false,"mid":-4})");
  EXPECT_EQ(w.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(BackendUser, ReadsItsNameAndTokenAndSendsOnlyTheName) {
  engine::BackendUser u;
  RecordReader r = RecordReader::FromText(R"({"objectId":"u1","username":"ann","sessionToken":"r:abc"})");
  u.ReadFields(r);
  EXPECT_EQ(u.objectId, "u1");
  EXPECT_EQ(u.username, "ann");
  EXPECT_EQ(u.sessionToken, "r:abc");
  EXPECT_TRUE(r.problems().empty());
  RecordWriter w;
  u.WriteFields(w);
  // The id and the token are read from the answer but not written back. An update passes them to
  // the client as arguments of their own.
  EXPECT_EQ(w.ToText(), R"({"username":"ann"})");
}

}  // namespace

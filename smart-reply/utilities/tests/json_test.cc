/*
 * Unit tests for the JSON reader and writer. JsonObjectParser loads a text into one name map per
 * value type, and typed getValue calls read those maps back. JsonObjectBuilder assembles objects
 * and arrays, then writes the root to a buffer or a file. Reader failures surface as
 * JsonReaderException, which messageOf turns into plain text so cases can compare it. Each fixture
 * case starts at debug level with an empty captured log, so log checks see only that case's lines.
 */
#include "JsonObjectBuilder.h"
#include "JsonObjectParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "LumivexLog.h"
#include "dlog_testing.h"
#include "test_support.h"

namespace Lumivex {
namespace Utilities {
namespace {

// Passes the text without a terminating zero, so the length alone marks where the document ends;
// the size is narrowed to the unsigned the parser takes.
void parseText(JsonObjectParser& parser, const std::string& text) {
  parser.parse(text.data(), static_cast<unsigned>(text.size()));
}

// Returns the JsonReaderException message, or the marker text when nothing was thrown; exceptions
// of any other type are not caught here and fail the test.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const JsonReaderException& e) {
    EXPECT_EQ(e.message, e.what());  // what() gives the held message
    return e.what();
  }
  return "<no exception>";
}

class JsonTest : public ::testing::Test {
 protected:
  // Debug level lets the parser's debug lines reach the captured log, and clearing it limits
  // Contains to this case.
  void SetUp() override {
    setLogLevel(LogDebug);
    dlog_testing::Clear();
  }
  void TearDown() override { setLogLevel(LogError); }
};

// getValue looks only in the map of its output's type. So the string a read as an int throws
// '<name> not found', and so does big: 5000000000 exceeds an int and was stored as a double.
TEST_F(JsonTest, ParsesEachValueKindIntoItsMap) {
  JsonObjectParser parser;
  parseText(parser, R"({"a":"text","b":true,"c":2.5,"i":-7,"big":5000000000,"n":{"x":1}})");
  std::string a;
  bool b = false;
  double c = 0, big = 0;
  int i = 0;
  parser.getValue("a", a);
  parser.getValue("b", b);
  parser.getValue("c", c);
  parser.getValue("i", i);
  parser.getValue("big", big);  // beyond int: kept in the double map
  EXPECT_EQ("text", a);
  EXPECT_TRUE(b);
  EXPECT_DOUBLE_EQ(2.5, c);
  EXPECT_EQ(-7, i);
  EXPECT_DOUBLE_EQ(5000000000.0, big);

  EXPECT_EQ("a not found", messageOf([&] { parser.getValue("a", i); }));
  EXPECT_EQ("big not found", messageOf([&] { parser.getValue("big", i); }));
  EXPECT_EQ("n not found", messageOf([&] { parser.getValue("n", a); }));  // nested: skipped
  // Some debug line about the skipped nested object is expected; only the debug level from SetUp
  // lets it through.
  EXPECT_TRUE(dlog_testing::Contains("object"));
}

// Each document holds a member the reader refuses: a null, an array of numbers, or a RESPONSE_DATA
// array with a non-object or array element. Parse throws, yet string members read before the bad
// one stay stored.
TEST_F(JsonTest, MembersThatFailTheDocument) {
  struct {
    const char* document;
    const char* stored;  // a string member stored before the failure, or null
  } const cases[] = {
      {R"({"s":"x","v":null})", "s"},
      {R"({"s":"x","list":[1,2]})", "s"},
      {R"({"s":"x","RESPONSE_DATA":[{"k":1},3]})", "s"},
      {R"({"RESPONSE_DATA":[[1]]})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    JsonObjectParser parser;
    // The throw comes out of parse itself, with a fixed message rather than the member's name.
    EXPECT_EQ("json parsing error", messageOf([&] { parseText(parser, c.document); }));
    if (c.stored != nullptr) {
      std::string value;
      parser.getValue(c.stored, value);
      EXPECT_EQ("x", value);
    }
  }
}

// A RESPONSE_DATA array whose elements are all objects passes, and members after it still load.
// The elements' own members go into no map, so k is not found.
TEST_F(JsonTest, ResponseDataOfObjectsIsAcceptedAndNotStored) {
  JsonObjectParser parser;
  EXPECT_EQ("<no exception>", messageOf([&] {
              parseText(parser, R"({"RESPONSE_DATA":[{"k":1},{"k":2}],"after":1})");
            }));
  int after = 0;
  parser.getValue("after", after);
  EXPECT_EQ(1, after);
  EXPECT_EQ("k not found", messageOf([&] { parser.getValue("k", after); }));
}

TEST_F(JsonTest, LoadedDocumentReplacesValuesAndAFailedLoadKeepsThem) {
  JsonObjectParser parser;
  // A successful parse drops every value from the earlier document. Text that fails to load only
  // logs, does not throw, and leaves the last values in place.
  parseText(parser, R"({"first":1})");
  parseText(parser, R"({"second":2})");
  int value = 0;
  EXPECT_EQ("first not found", messageOf([&] { parser.getValue("first", value); }));
  parseText(parser, "{not json");
  EXPECT_TRUE(dlog_testing::Contains("Failed to json_parser_load_from_data"));
  parser.getValue("second", value);
  EXPECT_EQ(2, value);

  // A root that is not an object yields no values and no error.
  parseText(parser, "[1,2]");
  EXPECT_EQ("second not found", messageOf([&] { parser.getValue("second", value); }));
}

// Names must be unique within one type map, not across maps: an int k and a string k coexist, but
// a second int k throws.
TEST_F(JsonTest, AddValueRejectsANameTwiceInOneMap) {
  JsonObjectParser parser;
  int one = 1;
  std::string text = "t";
  parser.addValue("k", one);
  parser.addValue("k", text);  // another map: accepted
  EXPECT_EQ("k already exist", messageOf([&] { parser.addValue("k", one); }));
  parseText(parser, R"({"d":1,"d":2})");  // json-glib keeps the last of a repeated member
  int d = 0;
  parser.getValue("d", d);
  EXPECT_EQ(2, d);
}

// Members and elements are written compactly, in the order they were added, with nested arrays and
// objects inline.
TEST_F(JsonTest, BuilderWritesNestedObjectsAndArrays) {
  JsonObjectBuilder builder;
  JsonObject* root = builder.jsonObjectNew();
  char text[] = "hello";
  EXPECT_TRUE(builder.addStringObj(root, "s", text));
  EXPECT_TRUE(builder.addIntObj(root, "i", 42));
  EXPECT_TRUE(builder.addBoolObj(root, "b", false));
  EXPECT_TRUE(builder.addDoubleObj(root, "d", 0.5));
  JsonArray* array = builder.jsonArrayNew();
  EXPECT_TRUE(builder.addIntArray(array, 1));
  EXPECT_TRUE(builder.addStringArray(array, text));
  JsonObject* element = builder.jsonObjectNew();
  EXPECT_TRUE(builder.addIntObj(element, "e", 3));
  EXPECT_TRUE(builder.addObjectArray(array, element));
  EXPECT_TRUE(builder.addArrayObj(root, "a", array));
  JsonObject* child = builder.jsonObjectNew();
  EXPECT_TRUE(builder.addBoolObj(child, "t", true));
  EXPECT_TRUE(builder.addObjectObj(root, "o", child));
  builder.setRootObject(root);

  int length = 0;
  // The length comes back through the pointer; the buffer is glib-allocated, hence g_free once it
  // has been copied.
  char* generated = builder.jsonGeneratorToBuffer(&length);
  const std::string json(generated, static_cast<size_t>(length));
  g_free(generated);
  EXPECT_EQ(R"({"s":"hello","i":42,"b":false,"d":0.5,"a":[1,"hello",{"e":3}],"o":{"t":true}})",
            json);
}

// Each object-form add with a null object, key or value returns false and logs one info line
// tagged AutoReply, five lines for five calls. The array forms log one line each, with their own
// message.
TEST_F(JsonTest, BuilderRejectsNullArguments) {
  JsonObjectBuilder builder;
  JsonObject* object = builder.jsonObjectNew();
  JsonArray* array = builder.jsonArrayNew();
  char text[] = "x";
  EXPECT_FALSE(builder.addBoolObj(object, nullptr, true));
  EXPECT_FALSE(builder.addIntObj(nullptr, "k", 1));
  EXPECT_FALSE(builder.addStringObj(object, "k", nullptr));
  EXPECT_FALSE(builder.addObjectObj(object, "k", nullptr));
  EXPECT_FALSE(builder.addArrayObj(object, "k", nullptr));
  EXPECT_EQ(5u, dlog_testing::LinesWithTag("AutoReply").size());
  EXPECT_TRUE(dlog_testing::Contains("obj or key is null"));
  EXPECT_EQ(4, dlog_testing::Lines()[0].priority);  // info level
  dlog_testing::Clear();
  EXPECT_FALSE(builder.addIntArray(nullptr, 1));
  EXPECT_FALSE(builder.addStringArray(array, nullptr));
  EXPECT_FALSE(builder.addObjectArray(nullptr, object));
  EXPECT_EQ(3u, dlog_testing::Lines().size());
  EXPECT_TRUE(dlog_testing::Contains("array or value is null"));
  // The array was never attached, so the test releases it itself; the object gets a member and is
  // handed to setRootObject instead.
  builder.addStringObj(object, "x", text);
  builder.setRootObject(object);
  json_array_unref(array);
}

// Before any root is set, serializing yields an empty object. A file written after setting a root
// parses back to the same member. A path whose folder does not exist makes jsonGeneratorToFile
// return false and log.
TEST_F(JsonTest, BuilderWritesFilesAndReportsFailures) {
  lumivex_test::TempDir dir;
  JsonObjectBuilder builder;
  int length = 0;
  char* empty = builder.jsonGeneratorToBuffer(&length);
  EXPECT_STREQ("{}", empty);  // no root object set yet
  g_free(empty);

  JsonObject* root = builder.jsonObjectNew();
  builder.addIntObj(root, "k", 1);
  builder.setRootObject(root);
  std::string path = dir.file("out.json");
  // jsonGeneratorToFile takes a non-const char pointer, so the string's own buffer is passed.
  EXPECT_TRUE(builder.jsonGeneratorToFile(&path[0]));
  JsonObjectParser parser;
  const std::string written = lumivex_test::readFile(path);
  parseText(parser, written);
  int k = 0;
  parser.getValue("k", k);
  EXPECT_EQ(1, k);

  std::string bad = dir.file("missing/out.json");
  EXPECT_FALSE(builder.jsonGeneratorToFile(&bad[0]));
  EXPECT_TRUE(dlog_testing::Contains("json_generator_to_file is failed ("));
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex

// Reads a flat JSON object (json-glib) into four maps, one per value kind,
// from which values are fetched by member name.
//
// parse() visits the members of the root object in document order:
//   - strings, booleans, doubles and integers go to their maps (an integer that
//     does not fit in int goes to the double map);
//   - a nested object is skipped;
//   - an array is accepted only under the name "RESPONSE_DATA", and only with
//     object elements; nothing of it is stored;
//   - anything else (null, another array) throws JsonReaderException
//     "json parsing error"; values stored before it stay stored.
// A document json-glib cannot load is logged and leaves the maps as they were;
// a loaded document replaces the maps' contents.
#ifndef LUMIVEX_UTILITIES_JSON_OBJECT_PARSER_H
#define LUMIVEX_UTILITIES_JSON_OBJECT_PARSER_H

#include <exception>
#include <map>
#include <string>

#include <json-glib/json-glib.h>

namespace Lumivex {
namespace Utilities {

class JsonReaderException : public std::exception {
 public:
  explicit JsonReaderException(std::string message) : message(std::move(message)) {}
  const char* what() const noexcept override { return message.c_str(); }

  std::string message;
};

class JsonObjectParser {
 public:
  JsonObjectParser();
  ~JsonObjectParser();
  JsonObjectParser(const JsonObjectParser&) = delete;
  JsonObjectParser& operator=(const JsonObjectParser&) = delete;

  void parse(const char* data, unsigned length);

  // Store a value under `name` in the map of its kind; throw
  // "<name> already exist" when that map holds the name.
  void addValue(const std::string& name, std::string& value);
  void addValue(const std::string& name, int& value);
  void addValue(const std::string& name, double& value);
  void addValue(const std::string& name, bool& value);

  // Copy the stored value of that kind; throw "<name> not found" when the map
  // of that kind does not hold the name.
  void getValue(const std::string& name, std::string& value) const;
  void getValue(const std::string& name, int& value) const;
  void getValue(const std::string& name, double& value) const;
  void getValue(const std::string& name, bool& value) const;

 private:
  std::map<std::string, std::string> strings;
  std::map<std::string, int> ints;
  std::map<std::string, double> doubles;
  std::map<std::string, bool> bools;
  JsonParser* parser;
};

// Visitors of parse(), with json-glib's callback signatures. `user_data` is
// the JsonObjectParser. parse() calls them itself, in document order, so that
// their exceptions never unwind through json-glib.
void parse_callback(JsonObject* object, const gchar* name, JsonNode* node, gpointer user_data);
void json_parser_callback(JsonArray* array, guint index, JsonNode* element, gpointer user_data);

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_JSON_OBJECT_PARSER_H

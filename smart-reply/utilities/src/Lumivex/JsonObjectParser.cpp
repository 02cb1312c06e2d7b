/*
 * Reads one JSON object into four name-keyed maps, one each for strings, ints, doubles and bools.
 * parse loads the text with json-glib, clears the maps and visits the top-level members in
 * document order. Each member goes through parse_callback. Plain values are stored by readValue in
 * the map of their type, nested objects are skipped, and arrays are only checked, and only under
 * "RESPONSE_DATA". getValue looks a name up in the map matching the caller's variable type. Any
 * rejected member, duplicate name or missing name throws JsonReaderException; a throw during parse
 * leaves the maps holding the members read before it.
 */
#include "JsonObjectParser.h"

#include <climits>

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

namespace {

const char kParsingError[] = "json parsing error";

template <typename Map, typename Value>
void store(Map& map, const std::string& name, const Value& value) {
  // emplace does not overwrite, so a second member of the same kind and name is rejected. Example:
  // storing "id" twice in the int map throws "id already exist".
  if (!map.emplace(name, value).second) throw JsonReaderException(name + " already exist");
}

template <typename Map, typename Value>
void fetch(const Map& map, const std::string& name, Value& value) {
  // Each kind has its own map, so a name stored under another kind counts as not found. Example:
  // "count": 3 lands in the int map, and getValue(name, double&) throws "count not found". `value`
  // is left unchanged on a throw.
  auto found = map.find(name);
  if (found == map.end()) throw JsonReaderException(name + " not found");
  value = found->second;
}

// Stores one plain value member in the map of its kind.
void readValue(JsonObjectParser& target, const std::string& name, JsonNode* node) {
  const GType type = json_node_get_value_type(node);
  if (type == G_TYPE_BOOLEAN) {
    bool value = json_node_get_boolean(node);
    lumivex_print_log(LogDebug, __FILE__, "%d", value);
    target.addValue(name, value);
  } else if (type == G_TYPE_INT || type == G_TYPE_UINT || type == G_TYPE_LONG ||
             type == G_TYPE_ULONG || type == G_TYPE_INT64) {
    // json-glib reports every JSON integer as 64-bit. One that fits in int
    // goes to the int map; a larger one keeps its value in the double map.
    const gint64 value = json_node_get_int(node);
    // Example: 3000000000 is above INT_MAX, so it reaches the double map as 3.0e9, and a getValue
    // into an int throws "not found".
    if (value >= INT_MIN && value <= INT_MAX) {
      int small = static_cast<int>(value);
      lumivex_print_log(LogDebug, __FILE__, "%d", small);
      target.addValue(name, small);
    } else {
      double large = static_cast<double>(value);
      lumivex_print_log(LogDebug, __FILE__, "%f", large);
      target.addValue(name, large);
    }
  } else if (type == G_TYPE_FLOAT || type == G_TYPE_DOUBLE) {
    double value = json_node_get_double(node);
    lumivex_print_log(LogDebug, __FILE__, "%f", value);
    target.addValue(name, value);
  } else if (type == G_TYPE_STRING) {
    const gchar* text = json_node_get_string(node);
    // A null string pointer is stored as an empty string rather than rejected.
    std::string value = text != nullptr ? text : "";
    target.addValue(name, value);
  } else {
    // Any other value type, such as a boxed type json-glib could not map, aborts the parse.
    throw JsonReaderException(kParsingError);
  }
}

}  // namespace

// Has the shape of a json-glib object-member callback, but parse calls it directly for each
// member. Its exceptions therefore pass straight out of parse.
void parse_callback(JsonObject* /*object*/, const gchar* name, JsonNode* node,
                    gpointer user_data) {
  if (name == nullptr) throw JsonReaderException(kParsingError);
  if (user_data == nullptr) {
    lumivex_print_log(LogError, __FILE__, "Null passed, Error");
    throw JsonReaderException(kParsingError);
  }
  JsonObjectParser& target = *static_cast<JsonObjectParser*>(user_data);
  switch (JSON_NODE_TYPE(node)) {
    case JSON_NODE_OBJECT:
      lumivex_print_log(LogDebug, __FILE__, "object");
      break;  // nested objects are not read
    case JSON_NODE_ARRAY: {
      lumivex_print_log(LogDebug, __FILE__, "array");
      // An array under any other name fails the whole parse.
      if (std::string(name) != "RESPONSE_DATA") throw JsonReaderException(kParsingError);
      JsonArray* array = json_node_get_array(node);
      const guint count = array != nullptr ? json_array_get_length(array) : 0;
      for (guint i = 0; i < count; ++i) {
        // Every element must be a JSON object; the first one that is not throws.
        json_parser_callback(array, i, json_array_get_element(array, i), user_data);
      }
      break;
    }
    case JSON_NODE_NULL:
      lumivex_print_log(LogDebug, __FILE__, "null");
      // A null member anywhere at top level fails the parse instead of being skipped.
      throw JsonReaderException(kParsingError);
    case JSON_NODE_VALUE:
      lumivex_print_log(LogDebug, __FILE__, "value");
      readValue(target, name, node);
      break;
  }
}

// Validates one "RESPONSE_DATA" element: it must be a non-null object node with a readable object.
// Nothing from it is kept.
void json_parser_callback(JsonArray* /*array*/, guint /*index*/, JsonNode* element,
                          gpointer user_data) {
  if (element == nullptr || JSON_NODE_TYPE(element) != JSON_NODE_OBJECT) {
    throw JsonReaderException(kParsingError);
  }
  if (user_data == nullptr) {
    lumivex_print_log(LogError, __FILE__, "Null passed, Error");
    throw JsonReaderException(kParsingError);
  }
  if (json_node_get_object(element) == nullptr) throw JsonReaderException(kParsingError);
  // The elements are checked, not stored.
}

JsonObjectParser::JsonObjectParser() : parser(nullptr) {}

JsonObjectParser::~JsonObjectParser() {
  if (parser != nullptr) g_object_unref(parser);
}

void JsonObjectParser::parse(const char* data, unsigned length) {
  // Each call starts from a fresh json-glib parser and releases the one from the previous call.
  if (parser != nullptr) g_object_unref(parser);
  parser = json_parser_new();
  GError* error = nullptr;
  // When loading fails, the call returns quietly. The maps still hold the previous parse's values
  // and `parser` is left null.
  if (!json_parser_load_from_data(parser, data, static_cast<gssize>(length), &error)) {
    lumivex_print_log(LogInfo, __FILE__, "Failed to json_parser_load_from_data");
    g_object_unref(parser);
    parser = nullptr;
    if (error != nullptr) g_error_free(error);
    return;
  }
  // The maps are cleared only after the text has loaded, so the old values survive a load failure
  // but not a successful load.
  strings.clear();
  ints.clear();
  doubles.clear();
  bools.clear();

  JsonNode* root = json_parser_get_root(parser);
  // A root that is an array or a plain value leaves all four maps empty without an error.
  if (root == nullptr || JSON_NODE_TYPE(root) != JSON_NODE_OBJECT) return;
  JsonObject* object = json_node_get_object(root);
  if (object == nullptr) return;

  JsonObjectIter iter;
  const gchar* name = nullptr;
  JsonNode* node = nullptr;
  // The ordered iterator visits members in document order, so for a JSON text with several faults,
  // the first faulty member decides the exception.
  json_object_iter_init_ordered(&iter, object);
  while (json_object_iter_next_ordered(&iter, &name, &node)) {
    parse_callback(object, name, node, this);
  }
}

// The value is taken by non-const reference only to match readValue's locals; store copies it into
// the map.
void JsonObjectParser::addValue(const std::string& name, std::string& value) {
  store(strings, name, value);
}
void JsonObjectParser::addValue(const std::string& name, int& value) {
  store(ints, name, value);
}
void JsonObjectParser::addValue(const std::string& name, double& value) {
  store(doubles, name, value);
}
void JsonObjectParser::addValue(const std::string& name, bool& value) {
  store(bools, name, value);
}

void JsonObjectParser::getValue(const std::string& name, std::string& value) const {
  fetch(strings, name, value);
}
void JsonObjectParser::getValue(const std::string& name, int& value) const {
  fetch(ints, name, value);
}
void JsonObjectParser::getValue(const std::string& name, double& value) const {
  fetch(doubles, name, value);
}
void JsonObjectParser::getValue(const std::string& name, bool& value) const {
  fetch(bools, name, value);
}

}  // namespace Utilities
}  // namespace Lumivex

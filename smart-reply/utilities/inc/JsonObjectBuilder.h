// Builds a JSON object member by member (json-glib) and writes it out.
//
// Objects and arrays made with jsonObjectNew()/jsonArrayNew() belong to the
// caller until they are handed over: to the builder with setRootObject(), or
// to another object or array with addObjectObj(), addArrayObj() or
// addObjectArray(). Null arguments give false and an info-level log line.
#ifndef LUMIVEX_UTILITIES_JSON_OBJECT_BUILDER_H
#define LUMIVEX_UTILITIES_JSON_OBJECT_BUILDER_H

#include <json-glib/json-glib.h>

namespace Lumivex {
namespace Utilities {

class JsonObjectBuilder {
 public:
  JsonObjectBuilder();
  ~JsonObjectBuilder();
  JsonObjectBuilder(const JsonObjectBuilder&) = delete;
  JsonObjectBuilder& operator=(const JsonObjectBuilder&) = delete;

  JsonObject* jsonObjectNew();
  JsonArray* jsonArrayNew();

  // The builder takes ownership of `object`, which becomes the generated root.
  void setRootObject(JsonObject* object);

  bool addBoolObj(JsonObject* object, const char* key, bool value);
  bool addDoubleObj(JsonObject* object, const char* key, double value);
  bool addIntObj(JsonObject* object, const char* key, int value);
  bool addStringObj(JsonObject* object, const char* key, char* value);  // copied
  bool addObjectObj(JsonObject* object, const char* key, JsonObject* value);  // owned by object
  bool addArrayObj(JsonObject* object, const char* key, JsonArray* value);    // owned by object

  bool addIntArray(JsonArray* array, int value);
  bool addStringArray(JsonArray* array, char* value);          // copied
  bool addObjectArray(JsonArray* array, JsonObject* value);    // owned by array

  JsonGenerator* getGenerator();

  // The compact (not pretty) text of the root object; the caller frees it with
  // g_free. `length` receives its length.
  char* jsonGeneratorToBuffer(int* length);

  // Writes the text to `path`; false (and a log line with json-glib's error
  // code) when the file cannot be written.
  bool jsonGeneratorToFile(char* path);

 private:
  JsonGenerator* generator;
  JsonNode* root;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_JSON_OBJECT_BUILDER_H

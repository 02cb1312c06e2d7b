/*
 * Builds a JSON document in memory with json-glib and serialises it to a buffer or a file. The
 * constructor creates one generator and one object-typed root node, both owned by the builder and
 * released in the destructor. Callers make objects and arrays with jsonObjectNew and jsonArrayNew,
 * fill them with the add helpers, then hand the top object to setRootObject. Output goes through
 * jsonGeneratorToBuffer or jsonGeneratorToFile. Each add helper logs and returns false, leaving
 * the target untouched, when a required pointer is null.
 */
#include "JsonObjectBuilder.h"

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

namespace {

// The default value is a non-null placeholder, so callers that pass no value pointer get only
// object and key checked.
bool objectArgumentsPresent(const void* object, const void* key, const void* value = "") {
  if (object != nullptr && key != nullptr && value != nullptr) return true;
  lumivex_print_log(LogInfo, __FILE__, "obj or key is null");
  return false;
}

bool arrayArgumentsPresent(const void* array, const void* value = "") {
  if (array != nullptr && value != nullptr) return true;
  lumivex_print_log(LogInfo, __FILE__, "array or value is null");
  return false;
}

}  // namespace

JsonObjectBuilder::JsonObjectBuilder()
    : generator(json_generator_new()), root(json_node_new(JSON_NODE_OBJECT)) {
  // Until a root object is set, the builder generates an empty object.
  json_node_take_object(root, json_object_new());
  json_generator_set_root(generator, root);
}

JsonObjectBuilder::~JsonObjectBuilder() {
  // Freeing the root node also releases the object it took in setRootObject.
  json_node_free(root);
  g_object_unref(generator);
}

JsonObject* JsonObjectBuilder::jsonObjectNew() { return json_object_new(); }

JsonArray* JsonObjectBuilder::jsonArrayNew() { return json_array_new(); }

// The root node takes ownership of `object` and drops the object it held before. The root is set
// on the generator again so output reflects the new contents.
void JsonObjectBuilder::setRootObject(JsonObject* object) {
  json_node_take_object(root, object);
  json_generator_set_root(generator, root);
}

bool JsonObjectBuilder::addBoolObj(JsonObject* object, const char* key, bool value) {
  if (!objectArgumentsPresent(object, key)) return false;
  // A json-glib set call replaces any member already stored under the same key.
  json_object_set_boolean_member(object, key, value);
  return true;
}

bool JsonObjectBuilder::addDoubleObj(JsonObject* object, const char* key, double value) {
  if (!objectArgumentsPresent(object, key)) return false;
  json_object_set_double_member(object, key, value);
  return true;
}

bool JsonObjectBuilder::addIntObj(JsonObject* object, const char* key, int value) {
  if (!objectArgumentsPresent(object, key)) return false;
  json_object_set_int_member(object, key, value);
  return true;
}

bool JsonObjectBuilder::addStringObj(JsonObject* object, const char* key, char* value) {
  if (!objectArgumentsPresent(object, key, value)) return false;
  json_object_set_string_member(object, key, value);
  return true;
}

bool JsonObjectBuilder::addObjectObj(JsonObject* object, const char* key, JsonObject* value) {
  if (!objectArgumentsPresent(object, key, value)) return false;
  json_object_set_object_member(object, key, value);
  return true;
}

bool JsonObjectBuilder::addArrayObj(JsonObject* object, const char* key, JsonArray* value) {
  if (!objectArgumentsPresent(object, key, value)) return false;
  json_object_set_array_member(object, key, value);
  return true;
}

// Only the array is checked here; an int value has no pointer to test.
bool JsonObjectBuilder::addIntArray(JsonArray* array, int value) {
  if (!arrayArgumentsPresent(array)) return false;
  json_array_add_int_element(array, value);
  return true;
}

bool JsonObjectBuilder::addStringArray(JsonArray* array, char* value) {
  if (!arrayArgumentsPresent(array, value)) return false;
  json_array_add_string_element(array, value);
  return true;
}

bool JsonObjectBuilder::addObjectArray(JsonArray* array, JsonObject* value) {
  if (!arrayArgumentsPresent(array, value)) return false;
  json_array_add_object_element(array, value);
  return true;
}

JsonGenerator* JsonObjectBuilder::getGenerator() { return generator; }

char* JsonObjectBuilder::jsonGeneratorToBuffer(int* length) {
  // Pretty printing is switched off on every call, so the buffer always holds compact JSON. The
  // returned text comes from json_generator_to_data and is released with g_free.
  g_object_set(generator, "pretty", FALSE, nullptr);
  gsize size = 0;
  char* text = json_generator_to_data(generator, &size);
  if (length != nullptr) *length = static_cast<int>(size);
  return text;
}

bool JsonObjectBuilder::jsonGeneratorToFile(char* path) {
  GError* error = nullptr;
  gboolean written = json_generator_to_file(generator, path, &error);
  if (!written) {
    // Logs the GError code, or 0 when json-glib gave no error object. The error is then freed in
    // both outcomes.
    lumivex_print_log(LogInfo, __FILE__, "json_generator_to_file is failed (%d)",
                      error != nullptr ? error->code : 0);
  }
  if (error != nullptr) g_error_free(error);
  return written;
}

}  // namespace Utilities
}  // namespace Lumivex

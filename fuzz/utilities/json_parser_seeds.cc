// Seeds of json_parser_fuzz: objects written by JsonObjectBuilder.
#include <glib.h>

#include <string>

#include "fuzz_support.h"
#include "JsonObjectBuilder.h"

namespace {

using Lumivex::Utilities::JsonObjectBuilder;

// Copies exactly length bytes of the generated text, then releases the generator's buffer with
// g_free.
std::string text_of(JsonObjectBuilder& builder) {
  int length = 0;
  char* text = builder.jsonGeneratorToBuffer(&length);
  std::string copy(text, static_cast<size_t>(length));
  g_free(text);
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  {
    JsonObjectBuilder builder;
    JsonObject* root = builder.jsonObjectNew();
    // The text carries quotes, which JSON writes escaped, and a two-byte UTF-8 letter.
    char text[] = "h\xC3\xA9llo \"quoted\"";
    builder.addStringObj(root, "text", text);
    builder.addIntObj(root, "count", 3);
    // 2147483647 is the largest int value.
    builder.addIntObj(root, "big", 2147483647);
    builder.addDoubleObj(root, "score", 0.75);
    builder.addBoolObj(root, "flag", true);
    // A nested object inside the root.
    JsonObject* nested = builder.jsonObjectNew();
    builder.addIntObj(nested, "inner", 1);
    builder.addObjectObj(root, "nested", nested);
    // The root has to be set before text_of generates the text.
    builder.setRootObject(root);
    seeds.add("values", text_of(builder));
  }
  {
    JsonObjectBuilder builder;
    JsonObject* root = builder.jsonObjectNew();
    // An array of two objects stored under RESPONSE_DATA, a name the fuzzer looks up.
    JsonArray* items = builder.jsonArrayNew();
    for (int i = 0; i < 2; ++i) {
      JsonObject* item = builder.jsonObjectNew();
      char reply[] = "ok";
      builder.addStringObj(item, "reply", reply);
      builder.addIntObj(item, "rank", i);
      builder.addObjectArray(items, item);
    }
    builder.addArrayObj(root, "RESPONSE_DATA", items);
    char name[] = "reply";
    builder.addStringObj(root, "type", name);
    builder.setRootObject(root);
    seeds.add("response-data", text_of(builder));
  }
  {
    JsonObjectBuilder builder;
    JsonObject* root = builder.jsonObjectNew();
    // An array holding one integer under "numbers".
    JsonArray* numbers = builder.jsonArrayNew();
    builder.addIntArray(numbers, 1);
    builder.addArrayObj(root, "numbers", numbers);
    builder.setRootObject(root);
    seeds.add("rejected-array", text_of(builder));
  }
  return 0;
}

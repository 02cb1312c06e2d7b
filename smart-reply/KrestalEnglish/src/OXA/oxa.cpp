/*
 * Exposes the extraction engine through C entry points that share one process-wide TextToJsonOXA
 * object: OXA_init and OXA_init_debug replace it, OXA_recognize_from_text asks it for a JSON text
 * and OXA_release deletes it. Every text handed back is copied by str_to_new_chararr into a new[]
 * buffer, which the caller returns to OXA_free_string for delete[].
 */
#include "OXA/oxa.h"

#include <cstring>
#include <string>

#include "text_to_json.h"

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {

// The one extraction object of the process, owned by this interface.
TextToJsonOXA* oxa = nullptr;

char* init_with_level(const char* init_text, LogLevel level) {
  init_logging_if_compiletime_enabled(level);
  // The old object is deleted before the new one is made, and the pointer is set to null in
  // between, so if construction throws the global holds null rather than freed memory.
  delete oxa;
  oxa = nullptr;
  oxa = new TextToJsonOXA;
  std::string error = oxa->init(std::string(init_text));
  // An empty error text means success and becomes a null return; any other text is copied for the
  // caller.
  if (error.empty()) return nullptr;
  return str_to_new_chararr(error);
}

}  // namespace

char* str_to_new_chararr(const std::string& s) {
  char* copy = new char[s.size() + 1];
  std::strcpy(copy, s.c_str());
  return copy;
}

void init_logging_if_compiletime_enabled(LogLevel) {}

void init_null_logging_if_compiletime_enabled() {}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

using qzu::vrmal::oxa::str_to_new_chararr;

extern "C" char* OXA_init(const char* init_text) {
  return qzu::vrmal::oxa::init_with_level(init_text, qzu::vrmal::oxa::LOG_ERROR);
}

extern "C" char* OXA_init_debug(const char* init_text) {
  return qzu::vrmal::oxa::init_with_level(init_text, qzu::vrmal::oxa::LOG_TRACE);
}

extern "C" void OXA_release(void) {
  delete qzu::vrmal::oxa::oxa;
  qzu::vrmal::oxa::oxa = nullptr;
}

extern "C" char* OXA_recognize_from_text(const char* text, const char* context) {
  return str_to_new_chararr(
      qzu::vrmal::oxa::oxa->recgnize(std::string(text), std::string(context)));
}

extern "C" char* OXA_recognize_from_featuredoc(void) {
  return str_to_new_chararr("{ \"error\": \"not implemented\"}");
}

extern "C" void OXA_free_string(char* s) { delete[] s; }

// settings-demo: shows the recognition client's settings and protocol at work.
//
// It fills a Config the way the speech-to-text engine service does for a request, then
// prints what the library makes of it: the stored settings, the typed getters, the
// session parameter map, the audio mime text and the recognition-state JSON object.
// Last it builds the first request of a recognition stream (an Asr2Request holding an
// Init) and prints it as JSON text and as the bytes that go on the wire.
//
//   settings-demo [locale]        (default en-US)
#include <google/protobuf/util/json_util.h>
#include <json-glib/json-glib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Config.h"
#include "ConfigConstants.h"
#include "asr2.pb.h"

namespace {

// Starts with a blank line so each section stands apart in the output.
void PrintHeading(const char* title) { std::printf("\n== %s ==\n", title); }

// Keys are left-aligned in 34 columns and values quoted; std::map iterates in key order, so
// entries print alphabetically.
void PrintMap(const std::map<std::string, std::string>& map) {
  for (const auto& entry : map) {
    std::printf("  %-34s \"%s\"\n", entry.first.c_str(), entry.second.c_str());
  }
}

// Fields not set here keep Config's own defaults, which PrintGetters shows on its last line.
Config MakeRequestConfig(const std::string& locale) {
  using namespace zr9asr;
  Config config;
  config.setLocale(locale);
  config.setSamplingRate(16000);
  config.setIsEncodingRequired(true);
  config.setIsNoiseSeparationRequired(true);
  config.setIsSpeechDetectionRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setEPDThresholdDuration(750);
  config.setIsEPDSessionEnd(false);
  config.setIsRecordingRequired(false);
  config.setServerDetails(SERVER_US_RELEASE, 443, true, CERT_PATH_SSL, DEFAULT_WEB_PROXY_IP, 8080,
                          false);
  config.setASRMode(RECOGNITION_TYPE_FREE_PARTIAL);
  config.setASRrampcode(RAMPCODE_DASH_DICT);
  config.setTOSAccepted(true, false);
  config.setUsePLM(false);
  config.setUniqueDeviceIdentifier("demo-device-0001");
  config.setConversationId("demo-conversation");
  config.setLatitude(37.5665);
  config.setLongitude(126.978);
  return config;
}

// Boolean getters are printed with %d, so they show as 0 or 1.
void PrintGetters(const Config& c) {
  std::printf("  locale=%s samplingRate=%d needEncoding=%d noiseSeparation=%d\n",
              c.getLocale().c_str(), c.getSamplingRate(), c.getIsEncodingRequired(),
              c.getIsEnableNoiseSeparation());
  std::printf("  speechDetector=%d speechNotifications=%d epdThreshold=%dms epdSessionEnd=%d\n",
              c.getIsSpeechDetectionRequired(), c.getIsSpeechDetectionNotificationRequired(),
              c.getEPDThresholdDuration(), c.getIsEPDSessionEnd());
  std::printf("  server=%s:%d tls=%d cert=%s proxy=%s:%d useProxy=%s\n", c.getServerIP().c_str(),
              c.getPortNumber(), c.getIsTLSUsed(), c.getCertificatePath().c_str(),
              c.getWebProxyIP().c_str(), c.getWebProxyPort(), c.getUseWebProxy().c_str());
  std::printf("  asrMode=%s rampcode=%s tos=%d tosOptional=%d\n", c.getASRMode().c_str(),
              c.getASRrampcode().c_str(), c.getIsTOSAccepted(), c.getIsTOSOptionAccepted());
  std::printf("  latitude=%f longitude=%f\n", c.getLatitude(), c.getLongitude());
  // None of these is set in MakeRequestConfig, so the values printed are whatever Config starts
  // with.
  std::printf("  never set, so defaults: rms=%d spdThreshold=%d requestId=%ld wakeUpWord=%d "
              "littleEndian=%d\n",
              c.getIsRMSrequired(), c.getSPDThresholdDuration(), c.getRequestId(),
              c.getIsWakeUpWord(), c.getIsByteOrderLittleEndian());
}

void PrintRecoState(const Config& config) {
  // json_node_init_object takes its own reference to the object, so both the node and this
  // reference are released at the end.
  JsonObject* object = config.getSetRecoStateJSONObject();
  JsonNode* node = json_node_alloc();
  json_node_init_object(node, object);
  // FALSE asks for compact text without pretty-printing; the string is allocated by GLib and freed
  // with g_free.
  gchar* text = json_to_string(node, FALSE);
  std::printf("  %s\n", text);
  g_free(text);
  json_node_unref(node);
  json_object_unref(object);
}

// The first request of a stream instance, as the recognition client builds it.
dict::Asr2Request MakeInitRequest(const Config& config) {
  // Each nested message is created with new and handed to its parent with set_allocated_*, so the
  // parent owns and frees it and nothing is deleted here.
  auto* audioParams = new dict::Asr2Request_AudioParams();
  audioParams->set_codec(dict::ORVANE_OPUS);
  audioParams->set_sampleratehertz(config.getSamplingRate());
  auto* geo = new dict::GeoPosition();
  geo->set_latitude(config.getLatitude());
  geo->set_longitude(config.getLongitude());
  auto* speechToText = new dict::Asr2Request_SpeechToText();
  speechToText->set_allocated_audioparams(audioParams);
  speechToText->set_allocated_geo(geo);
  auto* init = new dict::Asr2Request_Init();
  init->set_conversationid(config.getConversationId());
  // The request id is the wall-clock time in milliseconds since the epoch, so it changes on every
  // run and so do the printed bytes.
  init->set_requestid(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count()));
  init->set_language(config.getLocale());
  // Fixed text, not the rampcode stored in the Config.
  init->set_rampcode("mobile");
  init->set_deviceprofile("watch");
  init->set_allocated_speechtotext(speechToText);
  dict::Asr2Request request;
  // The returned request owns the whole tree through init.
  request.set_allocated_initevent(init);
  return request;
}

void PrintRequest(const dict::Asr2Request& request) {
  std::string json;
  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  // add_whitespace gives indented, multi-line JSON.
  google::protobuf::util::MessageToJsonString(request, &json, options);
  std::printf("%s", json.c_str());
  std::string bytes;
  request.SerializeToString(&bytes);
  // Bytes print in hex, 16 to an indented line; a 40-byte message gives lines of 16, 16 and 8.
  std::printf("  %zu bytes on the wire:", bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) std::printf("\n   ");
    std::printf(" %02X", static_cast<unsigned char>(bytes[i]));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A first argument replaces the default locale; any further arguments are ignored.
  const std::string locale = argc > 1 ? argv[1] : zr9asr::LOCALE_EN_US;
  const Config config = MakeRequestConfig(locale);

  PrintHeading("Stored settings (key: value text)");
  PrintMap(config.getConfig());

  PrintHeading("Typed getters");
  PrintGetters(config);

  PrintHeading("Session parameters: getAsrParams(getSamplingRate(), getLocale())");
  // The rate and locale passed in are read back from the same config.
  PrintMap(config.getAsrParams(config.getSamplingRate(), config.getLocale()));

  PrintHeading("Audio mime text");
  std::printf("  %s\n", config.getAudioMimeType().c_str());

  PrintHeading("Recognition-state JSON object");
  PrintRecoState(config);

  PrintHeading("First request of a stream: Asr2Request with an Init");
  PrintRequest(MakeInitRequest(config));
  return 0;
}

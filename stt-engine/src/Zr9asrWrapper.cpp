/*
 * Adapts a speech recognizer library to the engine's stte callback API. configureASR turns a
 * language and a recognition type into a recognizer Config, creates the recognizer through a
 * factory and registers this object as its listener. The request fields that callbacks need (user
 * data, type, locale and silence detection) are guarded by request_mutex_, and callbacks copy them
 * through currentRequest or the single-field getters before calling stte_send_*. Server and
 * rampcode override texts are read during configureASR and replace the default host and rampcode.
 * deliverResult condenses a result map into one text, a count and an optional timing text.
 */
#include "Zr9asrWrapper.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "connection.h"
#include "stt_engine_log.h"
#include "stte.h"

namespace {

constexpr char kTag[] = "Plugin";
constexpr char kProxyTag[] = "Zr9asrWrapper";
constexpr char kDeviceIdentifier[] = "gasrnerovatest";
constexpr int kSamplingRate = 16000;
constexpr int kWebProxyPort = 8080;
constexpr int kEpdThresholdLong = 1750;
constexpr char kResultTimeMarker[] = " st:res:txt ";

// Locales whose results carry the text cut into tokens for the word timings.
bool UsesUtteranceTokens(const std::string& locale) {
  return locale == "zh-CN" || locale == "ja-JP" || locale == "zh-TW" || locale == "zh-HK" ||
         locale == "zh-SG";
}

// Maps a dashed locale to the host group configured for it. 1 and 2 select the two hosts in the
// settings, and 0, which configureASR rejects, means neither. Each of the 15 locales
// InitLocaleList fills falls in exactly one group.
int ServerGroup(const std::string& locale) {
  static const char* const kFirst[] = {"en-US", "es-US", "fr-FR", "de-DE", "ru-RU",
                                       "pt-BR", "es-ES", "en-GB", "it-IT"};
  static const char* const kSecond[] = {"ko-KR", "zh-CN", "ja-JP", "zh-TW", "zh-SG", "zh-HK"};
  for (const char* l : kFirst)
    if (locale == l) return 1;
  for (const char* l : kSecond)
    if (locale == l) return 2;
  return 0;
}

// Replaces an owned C text by a copy of `text`; false (and unset) when the copy fails.
bool ReplaceOwnedText(char** field, const char* text) {
  // The old text is freed before copying, which is why a failed copy leaves no override rather
  // than the previous one.
  std::free(*field);
  *field = strdup(text);
  return *field != nullptr;
}

}  // namespace

// The default constructor takes the process server settings and builds recognizers with
// createSpeechRecognizerObject. The two-argument constructor takes both from the caller.
Zr9asrWrapper::Zr9asrWrapper()
    : Zr9asrWrapper(stt_engine::ServerSettings::Process(),
                    [](Config config) { return createSpeechRecognizerObject(config); }) {}

Zr9asrWrapper::Zr9asrWrapper(stt_engine::ServerSettings settings, RecognizerFactory factory)
    : settings_(std::move(settings)), factory_(std::move(factory)) {
  InitLocaleList();
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::Zr9asrWrapper()");
}

Zr9asrWrapper::~Zr9asrWrapper() {
  locale_list_.clear();
  if (recognizer_ != nullptr) {
    recognizer_->destroy();
    recognizer_ = nullptr;
  }
  // Either override may be null, and free does nothing on null.
  std::free(server_override_);
  std::free(rampcode_override_);
}

// Maps each underscore name to its dashed form. toTalvixLocale looks up the keys, and isSupported
// matches dashed names against the values. Once the map is filled, a later call does nothing.
void Zr9asrWrapper::InitLocaleList() {
  if (!locale_list_.empty()) return;
  static const char* const kPairs[][2] = {
      {"en_US", "en-US"}, {"es_US", "es-US"}, {"fr_FR", "fr-FR"}, {"ko_KR", "ko-KR"},
      {"zh_CN", "zh-CN"}, {"ja_JP", "ja-JP"}, {"zh_TW", "zh-TW"}, {"zh_SG", "zh-SG"},
      {"zh_HK", "zh-HK"}, {"de_DE", "de-DE"}, {"ru_RU", "ru-RU"}, {"pt_BR", "pt-BR"},
      {"es_ES", "es-ES"}, {"en_GB", "en-GB"}, {"it_IT", "it-IT"}};
  for (const auto& pair : kPairs) locale_list_.emplace(pair[0], pair[1]);
}

// Accepts either form: "en-US" becomes the key "en_US", which maps to "en-US". An unknown language
// gives an empty text, which configureASR treats as invalid. An empty mapped value would return
// the language as given, though no listed entry is empty.
std::string Zr9asrWrapper::toTalvixLocale(const std::string& language) const {
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::toTalvixLocale() begin : %s ",
                         language.c_str());
  std::string key = language;
  for (char& c : key)
    if (c == '-') c = '_';
  auto it = locale_list_.find(key);
  if (it == locale_list_.end()) {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::toTalvixLocale() end : %s ", "");
    return std::string();
  }
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::toTalvixLocale() end : %s ",
                         it->second.c_str());
  return it->second.empty() ? language : it->second;
}

bool Zr9asrWrapper::isSupported(const char* language) const {
  if (language == nullptr) return false;
  // A name without a dash is looked up as a key and a dashed one is compared with every value, so
  // both "en_US" and "en-US" pass.
  if (std::strchr(language, '-') == nullptr) return locale_list_.count(language) > 0;
  for (const auto& entry : locale_list_)
    if (entry.second == language) return true;
  return false;
}

// Asks the connection service for the IPv4 proxy. The unique_ptr frees the returned text after it
// has been copied. A failed connection or no proxy gives an empty text, which configureASR reads
// as no proxy.
std::string Zr9asrWrapper::getProxyUrl() const {
  connection_h connection = nullptr;
  if (connection_create(&connection) != CONNECTION_ERROR_NONE) return std::string();
  char* proxy = nullptr;
  connection_get_proxy(connection, CONNECTION_ADDRESS_FAMILY_IPV4, &proxy);
  connection_destroy(connection);
  std::unique_ptr<char, decltype(&std::free)> owned(proxy, &std::free);
  return proxy != nullptr ? std::string(proxy) : std::string();
}

std::string Zr9asrWrapper::GetUniqueDeviceIdentifier() const { return kDeviceIdentifier; }

void Zr9asrWrapper::setSpeechDetectionSupported(bool supported) {
  std::lock_guard<std::mutex> lock(request_mutex_);
  // configureASR and onEndOfSpeech both read this flag, so it shares the request mutex.
  silence_detection_ = supported;
}

bool Zr9asrWrapper::silenceDetection() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return silence_detection_;
}

std::string Zr9asrWrapper::recognitionType() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return recognition_type_;
}

std::string Zr9asrWrapper::currentLocale() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return current_locale_;
}

void* Zr9asrWrapper::userData() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return user_data_;
}

Zr9asrWrapper::Request Zr9asrWrapper::currentRequest() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  // Copies all four fields under one lock, so a callback never mixes fields from two requests.
  return Request{user_data_, recognition_type_, current_locale_, silence_detection_};
}

bool Zr9asrWrapper::setServerOverride(const char* server) {
  return ReplaceOwnedText(&server_override_, server);
}

bool Zr9asrWrapper::setRampcodeOverride(const char* rampcode) {
  return ReplaceOwnedText(&rampcode_override_, rampcode);
}

// Returns 0, or STTE_ERROR_INVALID_LANGUAGE when the language maps to no locale or to a locale
// outside both server groups. The request fields are stored even when the language is rejected,
// with an empty locale.
int Zr9asrWrapper::configureASR(const char* language, const char* type, void* user_data) {
  // What the request holds: a missing type is empty, a missing language matches no locale.
  const char* type_text = type != nullptr ? type : "";
  const char* language_text = language != nullptr ? language : "";
  // What the log lines print, as printf prints a null text.
  const char* type_shown = PrintableText(type);
  const char* language_shown = PrintableText(language);
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::configureASR() : %s - %s",
                         language_shown, type_shown);

  Config config;
  const std::string locale = toTalvixLocale(language_text);
  // The listener callbacks read these fields together: a late callback of the
  // previous recognition sees either that request whole or this one whole.
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    user_data_ = user_data;
    // snprintf cuts a type longer than the buffer and always ends it with a zero.
    std::snprintf(recognition_type_, sizeof(recognition_type_), "%s", type_text);
    current_locale_ = locale;
  }
  if (locale.empty()) {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::configureASR() Invalid language : %s ",
                           language_shown);
    return STTE_ERROR_INVALID_LANGUAGE;
  }

  config.setLocale(locale);
  config.setIsRecordingRequired(recording_required_);
  config.setIsNoiseSeparationRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setSamplingRate(kSamplingRate);
  config.setIsEncodingRequired(encoding_required_);
  config.setIsSpeechDetectionRequired(speech_detection_required_);
  // silenceDetection() takes request_mutex_ itself, so it is called after the locked block above
  // and not inside it.
  config.setIsEPDSessionEnd(silenceDetection());
  config.setUniqueDeviceIdentifier(kDeviceIdentifier);
  config.setASRMode(type_text);
  config.setASRrampcode(zr9asr::RAMPCODE_DASH_DICT);
  config.setConversationId("");

  std::string proxy_address;
  const std::string proxy = getProxyUrl();
  if (!proxy.empty()) {
    // Keeps the host before the first colon, so "proxyhost:3128" gives "proxyhost" and a text
    // without a colon is kept whole. The proxy port handed to the server is always kWebProxyPort.
    proxy_address = proxy.substr(0, proxy.find(':'));
    use_proxy_ = true;
    SHL_Log::shl_log_print(SHL_LOG_INFO, kProxyTag, "proxy: %s, address: %s, port: %d",
                           proxy.c_str(), proxy_address.c_str(), kWebProxyPort);
  } else {
    proxy_address = zr9asr::DEFAULT_WEB_PROXY_IP;
    use_proxy_ = false;
    SHL_Log::shl_log_print(SHL_LOG_INFO, kProxyTag, "no web proxy");
  }

  std::string endpoint;
  switch (ServerGroup(locale)) {
    case 1:
      endpoint = settings_.first_group_host;
      break;
    case 2:
      endpoint = settings_.second_group_host;
      break;
    default:
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag,
                             "Zr9asrWrapper::configureASR() Invalid language : %s ",
                             language_shown);
      return STTE_ERROR_INVALID_LANGUAGE;
  }
  // The server's seven details; a second call replaces all of them.
  auto set_server = [&](const std::string& host) {
    config.setServerDetails(host, settings_.port, true, settings_.certificate_path, proxy_address,
                            kWebProxyPort, use_proxy_);
  };
  set_server(endpoint);

  // An override replaces the group host. "qa" picks the proxy or plain QA host depending on
  // whether a proxy was found, "sbx" picks the sandbox host, and any other text is used as the
  // host itself.
  if (server_override_ != nullptr) {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Server");
    if (std::strcmp(server_override_, "qa") == 0) {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Server: QA");
      endpoint = use_proxy_ ? settings_.qa_proxy_host : settings_.qa_host;
    } else if (std::strcmp(server_override_, "sbx") == 0) {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Server: SBX");
      endpoint = settings_.sandbox_host;
    } else {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Product mode - Set Server: %s", server_override_);
      endpoint = server_override_;
    }
    set_server(endpoint);
  }

  // Every override text, known or not, is passed to the config. The three branches differ only in
  // what they log.
  if (rampcode_override_ != nullptr) {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Rampcode");
    if (std::strcmp(rampcode_override_, "dash_dict") == 0) {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Rampcode: dash_dict");
    } else if (std::strcmp(rampcode_override_, "dash_da") == 0) {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Rampcode: dash_da");
    } else {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode - Set Rampcode: %s",
                             rampcode_override_);
    }
    config.setASRrampcode(rampcode_override_);
  }

  // The threshold is always applied; the comparison only picks the log line.
  if (epd_threshold_ == kEpdThresholdLong) {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode: Set Default EPD: EPD_THRESHOLD_LONG");
  } else {
    SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Debug mode: Set EPD(%d)", epd_threshold_);
  }
  config.setEPDThresholdDuration(epd_threshold_);

  config.setTOSAccepted(true, true);
  config.setUsePLM(false);

  // The new recognizer replaces recognizer_ and reports to this object, so its callbacks arrive at
  // the on* methods below.
  recognizer_ = factory_(config);
  recognizer_->setListener(this);
  return 0;
}

// --- listener ------------------------------------------------------------------------------

void Zr9asrWrapper::onReadyForSpeech(std::map<std::string, std::string>) {}

void Zr9asrWrapper::onBeginningOfSpeech() {
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::onBeginningOfSpeech()");
  // The beginning point is sent for every request, while onEndOfSpeech sends the end point only
  // when silence detection is on.
  stte_send_speech_status(STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED, userData());
}

void Zr9asrWrapper::onRmsChanged(float) {}

void Zr9asrWrapper::onEndOfSpeech() {
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::onEndOfSpeech()");
  // One copy keeps the flag and the user data from the same request.
  const Request request = currentRequest();
  if (request.silence_detection)
    stte_send_speech_status(STTE_SPEECH_STATUS_END_POINT_DETECTED, request.user_data);
}

void Zr9asrWrapper::onPartialResults(std::map<std::string, std::string> results) {
  deliverResult(STTE_RESULT_EVENT_PARTIAL_RESULT, results, "onPartialResults");
}

void Zr9asrWrapper::onResults(std::map<std::string, std::string> results) {
  deliverResult(STTE_RESULT_EVENT_FINAL_RESULT, results, "onResults");
}

void Zr9asrWrapper::onError(std::string error) {
  SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::onError() : %s", error.c_str());
  // Both error callbacks send STTE_ERROR_OPERATION_FAILED with the library's text; only this one
  // logs it.
  stte_send_error(STTE_ERROR_OPERATION_FAILED, error.c_str());
}

void Zr9asrWrapper::onErrorString(std::string error) {
  stte_send_error(STTE_ERROR_OPERATION_FAILED, error.c_str());
}

void Zr9asrWrapper::onBufferReceived(unsigned char*) {}

// Takes the timing text from RESULT_ITN, the utterance from RESULT_UTTERANCE, and the token text
// from RESULT_UTTERANCE_TOKEN only for the locales of UsesUtteranceTokens. Example: {ITN "t",
// UTTERANCE "hi"} gives time_info "t st:res:txt hi", text "hi" and count 1.
void Zr9asrWrapper::deliverResult(int event, const std::map<std::string, std::string>& results,
                                  const char* function) {
  const Request request = currentRequest();
  const bool use_tokens = UsesUtteranceTokens(request.locale);
  std::optional<std::string> slot;
  int count = 1;
  std::optional<std::string> timing;
  std::optional<std::string> utterance;
  // A text goes into the slot; an empty one empties it and, for good, the count.
  auto put = [&](const std::string& value) {
    if (value.empty()) {
      count = 0;
      slot.reset();
    } else {
      slot = value;
    }
  };

  for (const auto& entry : results) {  // ascending key order
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    if (key == zr9asr::RESULT_ITN) {
      if (!value.empty()) timing = value;
    } else if (key == zr9asr::RESULT_UTTERANCE) {
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag, "Zr9asrWrapper::%s() len_res_text: %d", function,
                             static_cast<int>(value.size()));
      if (!value.empty()) utterance = value;
      // put runs even on an empty utterance, so the count drops to 0 although a token text under a
      // later key may fill the slot again.
      put(value);
    } else if (key == zr9asr::RESULT_UTTERANCE_TOKEN && use_tokens) {
      put(value);
      SHL_Log::shl_log_print(SHL_LOG_INFO, kTag,
                             "Zr9asrWrapper::%s() len_res_text of utterancetoken: %d", function,
                             static_cast<int>(value.size()));
    }
  }

  // The result-time text: timings, the marker, then the words now in the slot.
  char* time_info = nullptr;
  // The timing text uses the slot as the loop left it, which for token locales is whichever text
  // came under the later key. The utterance then takes the slot for the text that is sent.
  if (timing) time_info = strdup((*timing + kResultTimeMarker + slot.value_or("")).c_str());
  if (utterance) slot = utterance;
  // A map without any text gives no text rather than an unset one.
  if (!slot) count = 0;

  const std::string text = slot.value_or("");
  const char* texts[1] = {text.c_str()};
  // Only one text is ever passed. count is 1 or 0, and time_info stays null unless a non-empty
  // timing text arrived.
  stte_send_result(static_cast<stte_result_event_e>(event), request.type.c_str(), texts, count,
                   nullptr, time_info, request.user_data);
}

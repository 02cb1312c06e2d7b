// Zr9asrWrapper: the engine service's one recognition object.
//
// It holds the recognizer of the recognition client library, the settings the
// engine callbacks change (silence detection, private-data overrides), the
// table of supported locales, and the data of the current request. For each
// start, configureASR turns the request into a Config, obtains the recognizer
// and registers the wrapper as its listener; the listener callbacks then turn
// the recognizer's results, speech events and errors into the framework's.
//
// configureASR runs on the service's main-loop thread; the listener callbacks
// run on the recognition client's threads and read the fields of the current
// request (user data, type, locale) and the silence-detection flag. Late
// callbacks of an earlier recognition can overlap the next start, so those
// fields are written and read under one small lock; no callback into the
// library or the framework is made with it held.
#ifndef STT_ENGINE_ZR9ASRWRAPPER_H
#define STT_ENGINE_ZR9ASRWRAPPER_H

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "recognition_client.h"
#include "server_settings.h"

class Zr9asrWrapper : public RecognitionListener {
 public:
  // Obtains the recognizer for a Config; the library's createSpeechRecognizerObject
  // unless a test supplies its own.
  using RecognizerFactory = std::function<ISpeechRecognizer*(Config)>;

  // With the process's server settings and the library's recognizer.
  Zr9asrWrapper();
  Zr9asrWrapper(stt_engine::ServerSettings settings, RecognizerFactory factory);
  // Destroys the recognizer (when one was obtained) and frees the overrides.
  ~Zr9asrWrapper() override;

  Zr9asrWrapper(const Zr9asrWrapper&) = delete;
  Zr9asrWrapper& operator=(const Zr9asrWrapper&) = delete;

  // Fills the locale table ("en_US" -> "en-US", ...) when it is empty.
  void InitLocaleList();
  const std::map<std::string, std::string>& localeList() const { return locale_list_; }

  // A language in either form ("en_US" or "en-US") in the hyphen form of the
  // table, or an empty text when the table does not hold it.
  std::string toTalvixLocale(const std::string& language) const;

  // True for a key of the table ("en_US") or, for a text with "-", a value ("en-US").
  bool isSupported(const char* language) const;

  // The device's web proxy as "host:port", or empty.
  std::string getProxyUrl() const;

  // Builds the Config of one start and obtains the recognizer. 0, or
  // 0xfd100002 when the language has no locale or no server group.
  int configureASR(const char* language, const char* type, void* user_data);

  void setSpeechDetectionSupported(bool supported);
  bool silenceDetection() const;
  bool isSpeechDetectionSupported() const { return true; }
  bool isNeededAppCredential() const { return false; }
  std::string GetUniqueDeviceIdentifier() const;

  // The recognizer of the last successful configuration, or null.
  ISpeechRecognizer* recognizer() const { return recognizer_; }

  // Private-data overrides; they take effect at the next configureASR.
  // The setters answer false (and leave the override unset) when the text
  // cannot be copied.
  bool setServerOverride(const char* server);
  bool setRampcodeOverride(const char* rampcode);
  const char* serverOverride() const { return server_override_; }
  const char* rampcodeOverride() const { return rampcode_override_; }
  void setEpdThreshold(int milliseconds) { epd_threshold_ = milliseconds; }
  int epdThreshold() const { return epd_threshold_; }

  // Data of the current request.
  std::string recognitionType() const;
  std::string currentLocale() const;
  void* userData() const;
  bool useProxy() const { return use_proxy_; }

  // RecognitionListener.
  void onReadyForSpeech(std::map<std::string, std::string> results) override;
  void onBeginningOfSpeech() override;
  void onRmsChanged(float rms) override;
  void onEndOfSpeech() override;
  void onPartialResults(std::map<std::string, std::string> results) override;
  void onResults(std::map<std::string, std::string> results) override;
  using RecognitionListener::onResults;
  void onError(std::string error) override;
  void onErrorString(std::string error) override;
  void onBufferReceived(unsigned char* buffer) override;

 private:
  // What the listener callbacks read of the wrapper, taken under the lock.
  struct Request {
    void* user_data;
    std::string type;
    std::string locale;
    bool silence_detection;
  };
  Request currentRequest() const;

  // Sends one result map to the framework as a final (0) or partial (1) result.
  void deliverResult(int event, const std::map<std::string, std::string>& results,
                     const char* function);

  bool recording_required_ = false;
  bool speech_detection_required_ = true;
  bool encoding_required_ = true;
  bool silence_detection_ = false;
  ISpeechRecognizer* recognizer_ = nullptr;
  void* user_data_ = nullptr;
  std::map<std::string, std::string> locale_list_;
  char recognition_type_[64] = {};
  bool use_proxy_ = false;
  char* server_override_ = nullptr;
  char* rampcode_override_ = nullptr;
  int epd_threshold_ = 750;
  std::string current_locale_;
  // Guards silence_detection_, user_data_, recognition_type_ and current_locale_.
  mutable std::mutex request_mutex_;

  stt_engine::ServerSettings settings_;
  RecognizerFactory factory_;
};

#endif  // STT_ENGINE_ZR9ASRWRAPPER_H

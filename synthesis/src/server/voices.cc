// The voice table, the settings and the object's life.
#include <cstring>

#include "tvx_server_object.h"
#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_utility.h"

namespace {

// Default server of the text-to-speech service; SetConfig replaces it.
constexpr char kDefaultServerHost[] = "tts.nerova.example";
constexpr char kDefaultDeviceId[] = "0000tttt1111vvv2222xxxx";
constexpr char kDefaultCertPath[] = "/etc/ssl/certs/3513523f.0";

}  // namespace

// Each row gives a language code, a country code, a voice name, a voice number and the code that
// SetLanguage matches. Both look-ups scan the rows in order and stop at the first match. Row 0 is
// the voice a new server starts with.
const VoiceEntry kVoiceTable[18] = {
    {"de", "DE", "s", "F", 1, 0x900}, {"en", "US", "s", "F", 1, 0x000},
    {"en", "US", "s", "F", 2, 0x001}, {"en", "US", "s", "F", 3, 0x002},
    {"en", "US", "h", "M", 1, 0x010}, {"en", "US", "h", "M", 2, 0x011},
    {"en", "GB", "s", "F", 1, 0x200}, {"en", "GB", "h", "M", 1, 0x210},
    {"es", "MX", "s", "F", 1, 0x500}, {"es", "US", "s", "F", 1, 0x600},
    {"ko", "KR", "s", "F", 1, 0x400}, {"ko", "KR", "s", "F", 2, 0x401},
    {"ko", "KR", "s", "F", 4, 0x403}, {"ko", "KR", "h", "M", 1, 0x410},
    {"zh", "CN", "s", "F", 1, 0x300}, {"zh", "CN", "h", "M", 1, 0x310},
    {"zh", "HK", "s", "F", 1, 0x700}, {"zh", "TW", "s", "F", 1, 0x800},
};

namespace {

// The first row that matches the names, or null. Language and country go through the locale
// name tables first; a name they do not know matches no row.
const VoiceEntry* FindVoice(const char* language, const char* country, const char* voiceName,
                            int32_t number) {
  // The names go through the locale name tables, which compare case-insensitively. The codes they
  // return are then compared with STRCMP against the row columns. If the tables do not know either
  // name, no row is tried.
  const char* languageCode = LOCALE_GetLanguageName(language);
  const char* countryCode = LOCALE_GetContryName(country);
  if (languageCode == nullptr || countryCode == nullptr) return nullptr;
  for (const VoiceEntry& row : kVoiceTable) {
    // The voice name and number skip the name tables and are compared exactly as passed. They must
    // equal a row's third and fifth columns.
    if (STRCMP(languageCode, row.language) == 0 && STRCMP(countryCode, row.country) == 0 &&
        STRCMP(voiceName, row.voiceName) == 0 && number == row.number) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

// A new server takes the default host, device and certificate path, and the first table row as its
// voice. SetConfig and SetVoice or SetLanguage replace these later.
TvxServer::TvxServer()
    : serverHost(kDefaultServerHost),
      deviceId(kDefaultDeviceId),
      certPath(kDefaultCertPath),
      voice(kVoiceTable[0]) {}

TvxServer::~TvxServer() {
  _stopStream();
  delete client;
  client = nullptr;
  _flushChunkQueue();
}

int32_t TvxServer::Initialize() { return 0; }

int32_t TvxServer::Finalize() { return 0; }

int32_t TvxServer::GetSamplingRate() { return kSamplingRate; }

// Only the code is matched; language, country and name play no part. An unknown code leaves the
// current voice unchanged and returns TVXSERVER_NO_VOICE.
int32_t TvxServer::SetLanguage(_eTypeServerLanguage code) {
  for (const VoiceEntry& row : kVoiceTable) {
    if (row.code == code) {
      std::lock_guard<std::mutex> hold(settingsLock);
      voice = row;
      return 0;
    }
  }
  return TVXSERVER_NO_VOICE;
}

// The search runs before the lock is taken, since it reads only the constant table. Only the copy
// of the row into voice needs settingsLock.
int32_t TvxServer::SetVoice(const char* language, const char* country, const char* voiceName,
                            int32_t number) {
  const VoiceEntry* row = FindVoice(language, country, voiceName, number);
  if (row == nullptr) return TVXSERVER_NO_VOICE;
  std::lock_guard<std::mutex> hold(settingsLock);
  voice = *row;
  return 0;
}

// Uses the same search as SetVoice but changes no settings, so it tells ahead of time whether
// SetVoice would succeed.
int32_t TvxServer::CheckVoiceAvailable(const char* language, const char* country,
                                       const char* voiceName, int32_t number) {
  return FindVoice(language, country, voiceName, number) == nullptr ? TVXSERVER_NO_VOICE : 0;
}

int32_t TvxServer::SetConfig(const char* host, const char* device, const char* cert,
                             int32_t serverPort, eTvxServerCodec audioCodec) {
  // A null string rejects the whole call before anything is written, so the five settings are
  // never partly updated.
  if (host == nullptr || device == nullptr || cert == nullptr) return -1;
  // All five settings change under one hold of settingsLock. Any reader that takes the same lock
  // sees either the old set or the new one.
  std::lock_guard<std::mutex> hold(settingsLock);
  serverHost = host;
  deviceId = device;
  certPath = cert;
  port = serverPort;
  codec = audioCodec;
  return 0;
}

int32_t TvxServer::SetQOSLevel(eTvxServerQOSLevel level) {
  std::lock_guard<std::mutex> hold(settingsLock);
  qosLevel = level;
  return 0;
}

int32_t TvxServer::SetQOSTimeOut(float seconds) {
  std::lock_guard<std::mutex> hold(settingsLock);
  qosTimeOut = seconds;
  return 0;
}

int32_t TvxServer::SetSpeechSpeed(etypeServerSpeechSpeed speed) {
  float factor;
  // Speed values map to factors: 0 gives 3.0, 1 gives 2.0, 3 gives 0.5 and 4 gives 0.2. Value 2
  // and any value outside 0 to 4 fall to the default of 1.0.
  switch (speed) {
    case 0: factor = 3.0f; break;
    case 1: factor = 2.0f; break;
    case 3: factor = 0.5f; break;
    case 4: factor = 0.2f; break;
    default: factor = 1.0f; break;
  }
  std::lock_guard<std::mutex> hold(settingsLock);
  speechSpeed = factor;
  return 0;
}

void TvxServer::resultASR(const std::string&, int, Map) {}

void TvxServer::resultPrepare(const std::string&, int, Map) {}

// The synthesis session: start, the session thread with its attempts at starting the stream,
// the two transport requests and the checks of the server's replies.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include "tvx_server_object.h"

namespace {

constexpr char kPcmAccept[] = "audio/raw;coding=pcm;sampleRate=%d;bitRate=none;speedRate=%.2f";
constexpr char kOpusAccept[] = "audio/raw;coding=opus;sampleRate=%d;bitRate=%d;speedRate=%.2f";

// The tokenizer keeps one position for the whole process; this serialises its users.
std::mutex gTokenizerLock;

std::string ValueOf(const TvxServer::Map& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

// The value after `prefix` when `token` (of `length` bytes, zero-terminated) starts with it
// and the value has 1 to 127 characters; null otherwise.
const char* ValueAfter(const char* token, uint32_t length, const char* prefix) {
  const size_t prefixLength = std::strlen(prefix);
  if (length <= prefixLength || std::strncmp(token, prefix, prefixLength) != 0) return nullptr;
  if (length - prefixLength > TvxServer::kMaxAcceptValue) return nullptr;
  return token + prefixLength;
}

// A decimal number as the accept text spells it: leading blanks and a sign, digits up to the
// first other character, 0 without digits; held within 32 bits.
int32_t ReadDecimal(const char* value) {
  errno = 0;
  const long number = std::strtol(value, nullptr, 10);
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return int32_t(number);
}

}  // namespace

int32_t TvxServer::SynthesizeStart(const char* synthesisText) {
  if (synthesisText == nullptr) return -1;
  // A session thread that is still opening or starting keeps its session untouched.
  if (sessionRunning.load()) return -1;
  _waitForSessionThread();

  {
    std::lock_guard<std::mutex> reply(replyLock);
    // So does a stream whose replies are still arriving: it goes on until its last reply or a
    // stop. Checked under the reply lock, so that a last reply being handled has finished.
    if (streamArriving.load()) return -1;
    {
      std::lock_guard<std::mutex> queue(queueLock);
      _flushLocked();
    }
    if (decoderInUse) _releaseDecoder();
    text = synthesisText;
    chunkCounter = 0;
  }
  if (client != nullptr) {
    sessionState = 1;
  } else {
    client = _newClient();
    if (client == nullptr) return -1;
    sessionState = 0;
  }
  streamState = 2;
  // Cleared here rather than by the thread, so that a stop that comes before the thread has
  // begun is not forgotten.
  stopFlag = false;
  sessionRunning = true;
  try {
    sessionThread = std::thread(_sessionThread, this, _sessionTexts(synthesisText));
  } catch (const std::system_error&) {
    sessionRunning = false;
    return -1;
  }
  _startQOSTimer();
  return 0;
}

SessionTexts TvxServer::_sessionTexts(const char* synthesisText) {
  char locale[10];
  char profile[10];
  SessionTexts texts;
  std::lock_guard<std::mutex> hold(settingsLock);
  std::snprintf(locale, sizeof locale, "%s-%s", voice.language, voice.country);
  std::snprintf(profile, sizeof profile, "%s%02d", voice.gender, int(voice.number));
  texts.locale = locale;
  texts.profile = profile;
  texts.accept = _getAccept(codec, kSamplingRate, kBitRate, speechSpeed);
  texts.text = synthesisText;
  return texts;
}

Talvix* TvxServer::_newClient() {
  std::lock_guard<std::mutex> hold(settingsLock);
  if (serverHost.empty() || deviceId.empty() || certPath.empty()) return nullptr;
  return new Talvix(serverHost, port, deviceId, *this, true, certPath, "", 0);
}

void TvxServer::_sessionThread(TvxServer* server, SessionTexts texts) {
  int budget = kStartAttempts;
  for (;;) {
    int32_t state = server->sessionState.load();
    if (state == 0) {
      const int32_t next = server->_openSession(texts.locale) == 2 ? 1 : 5;
      // A stop that came meanwhile keeps its state.
      server->sessionState.compare_exchange_strong(state, next);
    } else if (state == 1) {
      const int result =
          server->_startStream(texts.locale, texts.profile, texts.accept, texts.text);
      int32_t next = 5;
      if (result == 2) {
        next = 2;
      } else if (result == 1) {
        --budget;
        next = 0;
      }
      server->sessionState.compare_exchange_strong(state, next);
    } else if (state == 5) {
      server->stopFlag = true;
      server->streamState = 6;
      break;
    } else {
      server->stopFlag = true;
      break;
    }
    if (server->stopFlag.load() || budget <= 0) break;
  }
  server->sessionRunning = false;
}

void TvxServer::_waitForSessionThread() {
  if (sessionThread.joinable()) sessionThread.join();
}

int TvxServer::_openSession(const std::string& locale) {
  if (client == nullptr) return 0;
  Map params{{"locale", locale}};
  Map out;
  try {
    client->Talvix_open(params, out, false, true);
  } catch (const std::exception&) {
    return 0;
  }
  return 2;
}

int TvxServer::_startStream(const std::string& locale, const std::string& profile,
                            const std::string& accept, const std::string& synthesisText) {
  if (client == nullptr) return 0;
  Map request{{"locale", locale}, {"profile", profile}, {"accept", accept}};
  Map body{{"_ttstext", synthesisText}};
  // Set before the requests: a reply may arrive before the process call returns.
  streamArriving = true;
  try {
    client->Talvix_prepare(8, Map(), Map(), request, 0);
    client->Talvix_process(body);
  } catch (const std::exception&) {
    // The next attempt opens a new session; a close that fails as well changes nothing. No
    // reply of this attempt comes once the session is closed.
    try {
      client->Talvix_close();
    } catch (const std::exception&) {
    }
    streamArriving = false;
    return 1;
  }
  return 2;
}

std::string TvxServer::_getAccept(eTvxServerCodec audioCodec, int sampleRate, int bitRate,
                                  float speedRate) {
  char accept[512];
  if (audioCodec == TVXSERVER_CODEC_OPUS) {
    std::snprintf(accept, sizeof accept, kOpusAccept, sampleRate, bitRate, double(speedRate));
  } else {
    std::snprintf(accept, sizeof accept, kPcmAccept, sampleRate, double(speedRate));
  }
  return accept;
}

void TvxServer::resultNLU(const std::string&, int, Map, int, Map secondMap, const char* data,
                          unsigned int size) {
  std::lock_guard<std::mutex> hold(replyLock);
  const bool lastReply = ValueOf(secondMap, "islast") == "true";
  // Whatever its codes, nothing of this stream follows a reply marked last.
  if (lastReply) streamArriving = false;
  if (!_parseResultCode(ValueOf(secondMap, "resultcode"), ValueOf(secondMap, "httpcode"))) {
    streamState = 5;
    return;
  }
  chunkSpec format{};
  if (!_parseAccept(ValueOf(secondMap, "accept"), &format)) {
    streamState = 5;
    return;
  }
  format.last = lastReply ? 2 : 1;
  const int32_t state = streamState.load();
  if (state == 4 || state == 5) return;
  if (size > uint32_t(INT32_MAX)) {
    streamState = 5;
    return;
  }
  if (data == nullptr) size = 0;
  if (_handleAudioChunk(data, int32_t(size), format) == 0) streamState = 5;
}

bool TvxServer::_parseResultCode(const std::string& first, const std::string& second) {
  return first == "200" || second == "200";
}

bool TvxServer::_parseAccept(const std::string& acceptText, chunkSpec* format) {
  // The text is copied into a buffer of fixed size; a longer one is refused.
  char buffer[kAcceptBufferBytes];
  if (acceptText.size() >= sizeof buffer) return false;
  std::memcpy(buffer, acceptText.c_str(), acceptText.size() + 1);

  bool codingFound = false, rateFound = false, bitRateFound = false;
  eTvxServerCodec foundCodec = TVXSERVER_CODEC_PCM;
  int32_t sampleRate = 0, bitRate = 0;
  std::lock_guard<std::mutex> hold(gTokenizerLock);
  uint32_t length = 0;
  for (char* token = _STRTOKEX(buffer, &length, ';'); token != nullptr;
       token = _STRTOKEX(nullptr, &length, ';')) {
    if (length == 0) continue;
    if (const char* value = ValueAfter(token, length, "coding=")) {
      if (std::strcmp(value, "pcm") == 0) {
        foundCodec = TVXSERVER_CODEC_PCM;
        codingFound = true;
      } else if (std::strcmp(value, "opus") == 0) {
        foundCodec = TVXSERVER_CODEC_OPUS;
        codingFound = true;
      } else {
        codingFound = false;
      }
    } else if (const char* value = ValueAfter(token, length, "sampleRate=")) {
      sampleRate = ReadDecimal(value);
      rateFound = true;
    } else if (const char* value = ValueAfter(token, length, "bitRate=")) {
      bitRate = std::strcmp(value, "none") == 0 ? 0 : ReadDecimal(value);
      bitRateFound = true;
    }
  }
  if (!codingFound || !rateFound || !bitRateFound) return false;
  format->codec = foundCodec;
  format->sampleRate = sampleRate;
  format->bitRate = bitRate;
  return true;
}

char* TvxServer::_STRTOKEX(char* tokenText, uint32_t* count, char separator) {
  static char* kept = nullptr;
  *count = 0;
  if (tokenText == nullptr) {
    tokenText = kept;
    if (tokenText == nullptr) return nullptr;
  }
  if (*tokenText == '\0') {
    kept = nullptr;
    return nullptr;
  }
  char* end = tokenText;
  while (*end != '\0' && *end != separator) {
    ++end;
    ++*count;
  }
  if (*end == separator) {
    *end = '\0';
    kept = end + 1;
  } else {
    kept = nullptr;
  }
  return tokenText;
}

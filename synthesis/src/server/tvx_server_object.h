// The one synthesis object behind the C interface: settings, voice, the session over the voice
// transport, the chunk queue and the data delivery.
//
// Threads that meet here:
//   - the host's thread: start, data and stop under gThreadLock; it also runs the host's event
//     loop, where the quality-of-service timer is added, fires and is deleted;
//   - any host thread: the setters, and the finalize that deletes the object once no call holds
//     it (c_interface.cc);
//   - the session thread of a start: opens the transport session and starts the stream;
//   - the transport's delivery thread: replies through resultNLU.
// The states and flags that several threads write are atomics. `replyLock` makes a reply's
// chunk handling (tail, counter, decoding, push) exclusive with the emptying of queue, tail and
// decoder state by start and stop; `queueLock` guards the queue itself. Order: replyLock, then
// queueLock. Stop never holds either while it waits for the session thread or tears down the
// transport client, so a reply in progress is never left waiting on a lock stop holds.
// `settingsLock` guards the settings; it is the innermost lock and held only to copy them. The
// start copies what a synthesis needs, so the session thread reads no setting.
//
// One stream at a time: a start is refused while the session thread runs or while the replies
// of the last stream are still arriving (no last reply yet, no stop). On a reused session a new
// stream's replies could not be told apart from those, so the earlier stream keeps going.
#ifndef NEROVA_TVXSERVER_SRC_SERVER_TVX_SERVER_OBJECT_H
#define NEROVA_TVXSERVER_SRC_SERVER_TVX_SERVER_OBJECT_H

#include <Ecore.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "talvix.h"
#include "tvxserver/tvx_server.h"

// A block of 16-bit PCM waiting for the host, or carried-over bytes (then only data and size).
// Allocated with malloc and freed with free, with its bytes.
struct AudioChunk {
  char* data;    // malloc'd, owned; null when empty
  int32_t size;  // bytes
  int32_t last;  // 1: more follow, 2: the last chunk
  int32_t seq;   // sequence number within the synthesis, from 1
};

// Audio format of one reply.
struct chunkSpec {
  eTvxServerCodec codec;
  int32_t sampleRate;
  int32_t bitRate;
  int32_t last;  // 1: more replies follow, 2: the last reply
};

typedef int32_t eTvxServerEndian;
enum { TVXSERVER_LITTLE_ENDIAN = 0, TVXSERVER_BIG_ENDIAN = 1 };

// One row of the voice table.
struct VoiceEntry {
  const char* language;   // two-letter language code
  const char* country;    // two-letter country code
  const char* voiceName;  // "s" female rows, "h" male rows
  const char* gender;     // "F" or "M"
  int32_t number;
  _eTypeServerLanguage code;
};

// The 18 rows of the fixed voice table, row 0 the default voice.
extern const VoiceEntry kVoiceTable[18];

// What one session sends: the texts of the open and of the stream start, made by the start
// from the settings and the text of that moment.
struct SessionTexts {
  std::string locale;
  std::string profile;
  std::string accept;
  std::string text;
};

class TvxServer : public TalvixCallbacks {
 public:
  using Map = std::map<std::string, std::string>;

  static constexpr int32_t kSamplingRate = 24000;
  static constexpr int32_t kBitRate = 24000;
  static constexpr int kStartAttempts = 5;
  static constexpr uint32_t kMaxHeaderValue = 10240;
  static constexpr int kPacketHeaderBytes = 12;
  static constexpr int kMinimumDecodeRoom = 960;
  static constexpr int32_t kLevelOneBytes = 72000;
  static constexpr size_t kAcceptBufferBytes = 384;
  static constexpr size_t kMaxAcceptValue = 127;

  TvxServer();
  // Stops the stream, deletes the transport client and frees the queue.
  ~TvxServer() override;
  TvxServer(const TvxServer&) = delete;
  TvxServer& operator=(const TvxServer&) = delete;

  // Settings and voices.
  int32_t Initialize();
  int32_t Finalize();
  int32_t GetSamplingRate();
  int32_t SetLanguage(_eTypeServerLanguage code);
  int32_t SetVoice(const char* language, const char* country, const char* voiceName,
                   int32_t number);
  int32_t CheckVoiceAvailable(const char* language, const char* country, const char* voiceName,
                              int32_t number);
  int32_t SetConfig(const char* host, const char* device, const char* cert, int32_t serverPort,
                    eTvxServerCodec audioCodec);
  int32_t SetQOSLevel(eTvxServerQOSLevel level);
  int32_t SetQOSTimeOut(float seconds);
  int32_t SetSpeechSpeed(etypeServerSpeechSpeed speed);

  // The synthesis.
  int32_t SynthesizeStart(const char* synthesisText);
  int32_t GetSynthesizedData(int16_t*& out, int32_t* samples);
  int32_t Stop();

  // Transport callbacks; only resultNLU carries synthesis replies.
  void resultASR(const std::string& requestText, int code, Map result) override;
  void resultNLU(const std::string& requestText, int code, Map firstMap, int code2,
                 Map secondMap, const char* data, unsigned int size) override;
  void resultPrepare(const std::string& requestText, int code, Map result) override;

  // Session pieces.
  static void _sessionThread(TvxServer* server, SessionTexts texts);
  int _openSession(const std::string& locale);
  int _startStream(const std::string& locale, const std::string& profile,
                   const std::string& accept, const std::string& synthesisText);
  static std::string _getAccept(eTvxServerCodec audioCodec, int sampleRate, int bitRate,
                                float speedRate);
  static bool _parseResultCode(const std::string& first, const std::string& second);
  static bool _parseAccept(const std::string& acceptText, chunkSpec* format);
  static char* _STRTOKEX(char* tokenText, uint32_t* count, char separator);

  // Chunk pieces.
  int _handleAudioChunk(const char* bytes, int32_t size, const chunkSpec& format);
  static AudioChunk* _createAudioChunk(const char* bytes, int32_t size);
  static void _releaseAudioChunk(AudioChunk*& chunk);
  void _flushChunkQueue();
  int32_t _getTotalChunkSize() const;
  int32_t _getNumOfLatestChunk() const;
  static int64_t _byte2Int(const unsigned char* bytes, int32_t length, eTvxServerEndian endian);
  static int64_t _checkValidHeader(int64_t value);
  static int64_t _readHeader4Byte(const unsigned char* bytes, int32_t length,
                                  eTvxServerEndian endian);
  void _startQOSTimer();
  void _stopQOSTimer();
  static Eina_Bool _onQOSTimeOut(void* data);
  // What the armed timer calls, with the ticket of the object that armed it: that object's
  // time-out when it is still the C interface's object, else nothing (c_interface.cc). A
  // finalize away from the event loop's thread cannot delete the timer; it expires later.
  static Eina_Bool _onArmedTimeOut(void* ticket);
  void _stopStream();

  // Fields, as the object's data model names them. The settings (speechSpeed, serverHost,
  // deviceId, certPath, port, codec, qosTimeOut, qosLevel, voice) are guarded by settingsLock.
  Talvix* client = nullptr;
  std::deque<AudioChunk*> chunkQueue;
  std::mutex queueLock;
  AudioChunk* tailChunk = nullptr;
  float speechSpeed = 1.0f;
  Ecore_Timer* qosTimer = nullptr;
  // Set by the C interface when it makes the object, different for every object it makes; the
  // timer carries it instead of the object. 0 (objects made elsewhere): the timer does nothing.
  uintptr_t ticket = 0;
  std::string serverHost;
  std::string deviceId;
  std::string certPath;
  int32_t port = 443;
  eTvxServerCodec codec = TVXSERVER_CODEC_PCM;
  float qosTimeOut = 3.0f;
  eTvxServerQOSLevel qosLevel = 1;
  int32_t chunkCounter = 0;
  std::atomic<int32_t> streamState{0};
  std::atomic<int32_t> sessionState{0};
  VoiceEntry voice;
  std::string text;
  std::atomic<bool> stopFlag{false};
  // The session thread; joinable until start or stop has waited for it. `sessionRunning`
  // is true from its start until it has finished its work.
  std::thread sessionThread;
  std::atomic<bool> sessionRunning{false};
  // Makes reply handling exclusive with the emptying of queue, tail and decoder state.
  std::mutex replyLock;
  std::mutex settingsLock;
  // From the stream start's requests until its last reply arrives, the start fails or a stop
  // has torn the client down.
  std::atomic<bool> streamArriving{false};
  // The host's Opus decoder holds state of this stream: a decode since the last release.
  // Guarded by replyLock.
  bool decoderInUse = false;

 private:
  // Holds the state of a data call: the result and whether a stop must follow.
  int32_t _getSynthesizedData(int16_t*& out, int32_t* samples, bool* stopNeeded);
  int32_t _deliver(int16_t*& out, int32_t* samples);
  void _queueChunk(AudioChunk* chunk, int32_t last);
  void _flushLocked();
  void _releaseDecoder();
  void _waitForSessionThread();
  // The session's texts from the settings, under settingsLock.
  SessionTexts _sessionTexts(const char* synthesisText);
  // A transport client made with the settings; null when one of its texts is empty.
  Talvix* _newClient();
};

#endif  // NEROVA_TVXSERVER_SRC_SERVER_TVX_SERVER_OBJECT_H

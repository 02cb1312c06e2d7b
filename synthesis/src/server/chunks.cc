// Audio chunks: carrying partial packets and odd bytes over, decoding Opus through the host's
// decoding calls, the chunk queue, the data call with its quality-of-service levels and
// time-out, and stop.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "tvx_opus.h"
#include "tvx_server_object.h"

namespace {

constexpr auto kEmptyPollPause = std::chrono::microseconds(20000);

}  // namespace

int TvxServer::_handleAudioChunk(const char* bytes, int32_t size, const chunkSpec& format) {
  // The carried-over bytes lead the reply's bytes.
  std::vector<unsigned char> work;
  const int32_t tailSize = tailChunk != nullptr ? tailChunk->size : 0;
  work.reserve(size_t(tailSize) + size_t(std::max(size, 0)));
  if (tailSize > 0) work.insert(work.end(), tailChunk->data, tailChunk->data + tailSize);
  if (bytes != nullptr && size > 0) work.insert(work.end(), bytes, bytes + size);
  _releaseAudioChunk(tailChunk);

  const bool last = format.last == 2;
  const bool opus = format.codec == TVXSERVER_CODEC_OPUS;
  const char* workBytes = reinterpret_cast<const char*>(work.data());
  const size_t n = work.size();
  if (n == 0) {
    if (!last) return 0;
    if (opus) _releaseDecoder();
    _queueChunk(_createAudioChunk(nullptr, 0), format.last);
    return 2;
  }

  AudioChunk* chunk = nullptr;
  if (!opus) {
    // 16-bit samples only; an odd byte waits for its partner in the next reply.
    if (n % 2 != 0) {
      chunk = _createAudioChunk(workBytes, int32_t(n - 1));
      tailChunk = _createAudioChunk(workBytes + n - 1, 1);
    } else {
      chunk = _createAudioChunk(workBytes, int32_t(n));
    }
  } else {
    // Every length is checked against the bytes that arrived before anything is copied or
    // decoded; an incomplete packet waits for the rest in the next reply.
    size_t pos = 0;
    int64_t total = 0;
    while (pos < n) {
      const size_t left = n - pos;
      if (left < size_t(kPacketHeaderBytes)) {
        tailChunk = _createAudioChunk(workBytes + pos, int32_t(left));
        break;
      }
      const int64_t payload =
          _readHeader4Byte(work.data() + pos + 4, int32_t(left - 4), TVXSERVER_BIG_ENDIAN);
      if (payload == -1) {
        if (last) _releaseDecoder();
        return 0;
      }
      if (size_t(kPacketHeaderBytes) + size_t(payload) > left) {
        tailChunk = _createAudioChunk(workBytes + pos, int32_t(left));
        break;
      }
      total += _readHeader4Byte(work.data() + pos, int32_t(left), TVXSERVER_LITTLE_ENDIAN);
      pos += size_t(kPacketHeaderBytes) + size_t(payload);
    }
    if (total > 0) {
      const size_t room = size_t(std::max<int64_t>(kMinimumDecodeRoom, total));
      std::vector<int16_t> pcm(room);
      decoderInUse = true;
      const int decoded = TVX_Opus_Decode_API_Packages(work.data(), int(pos), format.sampleRate,
                                                       format.bitRate, pcm.data());
      const int32_t keep =
          int32_t(std::min<int64_t>(std::max(decoded, 0), int64_t(room * sizeof(int16_t))));
      chunk = _createAudioChunk(reinterpret_cast<const char*>(pcm.data()), keep);
    }
  }

  if (last) {
    if (chunk == nullptr) chunk = _createAudioChunk(nullptr, 0);
    if (opus) _releaseDecoder();
  }
  if (chunk == nullptr) return 0;
  _queueChunk(chunk, format.last);
  return 2;
}

void TvxServer::_queueChunk(AudioChunk* chunk, int32_t last) {
  chunk->last = last;
  chunk->seq = ++chunkCounter;
  std::lock_guard<std::mutex> hold(queueLock);
  chunkQueue.push_back(chunk);
}

AudioChunk* TvxServer::_createAudioChunk(const char* bytes, int32_t size) {
  AudioChunk* chunk = static_cast<AudioChunk*>(std::calloc(1, sizeof(AudioChunk)));
  if (chunk == nullptr) return nullptr;
  if (bytes != nullptr && size > 0) {
    chunk->data = static_cast<char*>(std::malloc(size_t(size)));
    if (chunk->data != nullptr) {
      std::memcpy(chunk->data, bytes, size_t(size));
      chunk->size = size;
    }
  }
  return chunk;
}

void TvxServer::_releaseAudioChunk(AudioChunk*& chunk) {
  if (chunk == nullptr) return;
  std::free(chunk->data);
  std::free(chunk);
  chunk = nullptr;
}

void TvxServer::_flushChunkQueue() {
  std::lock_guard<std::mutex> reply(replyLock);
  {
    std::lock_guard<std::mutex> queue(queueLock);
    _flushLocked();
  }
  // A stream that ends without its last reply leaves the decoder in the middle of it.
  if (decoderInUse) _releaseDecoder();
}

void TvxServer::_releaseDecoder() {
  TVX_Opus_ReleaseDecoder();
  decoderInUse = false;
}

void TvxServer::_flushLocked() {
  _releaseAudioChunk(tailChunk);
  for (AudioChunk*& chunk : chunkQueue) _releaseAudioChunk(chunk);
  chunkQueue.clear();
}

int32_t TvxServer::_getTotalChunkSize() const {
  int64_t total = 0;
  for (const AudioChunk* chunk : chunkQueue) {
    if (chunk->size > 0) total += chunk->size;
  }
  return int32_t(std::min<int64_t>(total, INT32_MAX));
}

int32_t TvxServer::_getNumOfLatestChunk() const {
  return chunkQueue.empty() ? -1 : chunkQueue.back()->seq;
}

int64_t TvxServer::_byte2Int(const unsigned char* bytes, int32_t length,
                             eTvxServerEndian endian) {
  if (bytes == nullptr || length < 4) return -1;
  if (endian == TVXSERVER_BIG_ENDIAN) {
    return int64_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                   uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]));
  }
  return int64_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                 uint32_t(bytes[3]) << 24);
}

int64_t TvxServer::_checkValidHeader(int64_t value) {
  return uint64_t(value) <= kMaxHeaderValue ? value : -1;
}

int64_t TvxServer::_readHeader4Byte(const unsigned char* bytes, int32_t length,
                                    eTvxServerEndian endian) {
  return _checkValidHeader(_byte2Int(bytes, length, endian));
}

int32_t TvxServer::GetSynthesizedData(int16_t*& out, int32_t* samples) {
  bool stopNeeded = false;
  int32_t result;
  {
    std::lock_guard<std::mutex> hold(queueLock);
    result = _getSynthesizedData(out, samples, &stopNeeded);
  }
  // The stop runs once the queue is released: it waits for the reply handling and tears the
  // transport down, which waits for a reply in progress.
  if (stopNeeded) _stopStream();
  if (result == TVXSERVER_DATA_WAIT) std::this_thread::sleep_for(kEmptyPollPause);
  return result;
}

int32_t TvxServer::_getSynthesizedData(int16_t*& out, int32_t* samples, bool* stopNeeded) {
  int32_t state = streamState.load();
  switch (state) {
    case 4:
      return TVXSERVER_DATA_LAST;
    case 6:
    case 7:
      *stopNeeded = true;
      return TVXSERVER_DATA_TIMED_OUT;
    case 2: {
      const bool lastQueued = !chunkQueue.empty() && chunkQueue.back()->last == 2;
      eTvxServerQOSLevel level;
      {
        std::lock_guard<std::mutex> hold(settingsLock);
        level = qosLevel;
      }
      bool ready = false;
      switch (level) {
        case 0: ready = !chunkQueue.empty(); break;
        case 1: ready = _getTotalChunkSize() >= kLevelOneBytes || lastQueued; break;
        case 2: ready = lastQueued; break;
        default:
          *stopNeeded = true;
          return TVXSERVER_DATA_FAILED;
      }
      if (ready) streamState.compare_exchange_strong(state, 3);
      if (streamState.load() != 3) return TVXSERVER_DATA_WAIT;
      _stopQOSTimer();
      return _deliver(out, samples);
    }
    case 3:
      return _deliver(out, samples);
    default:
      *stopNeeded = true;
      return TVXSERVER_DATA_FAILED;
  }
}

int32_t TvxServer::_deliver(int16_t*& out, int32_t* samples) {
  *samples = 0;
  if (chunkQueue.empty()) return TVXSERVER_DATA_WAIT;
  AudioChunk* chunk = chunkQueue.front();
  chunkQueue.pop_front();
  if (chunk->size > 0) {
    out = static_cast<int16_t*>(std::malloc(size_t(chunk->size)));
    if (out != nullptr) {
      std::memcpy(out, chunk->data, size_t(chunk->size));
      *samples = chunk->size / 2;
    }
  }
  const int32_t last = chunk->last;
  _releaseAudioChunk(chunk);
  if (last == 2) {
    streamState = 4;
    return TVXSERVER_DATA_LAST;
  }
  return TVXSERVER_DATA_MORE;
}

void TvxServer::_startQOSTimer() {
  // A timer left armed by an earlier synthesis must not end this one.
  _stopQOSTimer();
  float seconds;
  {
    std::lock_guard<std::mutex> hold(settingsLock);
    seconds = qosTimeOut;
  }
  qosTimer = ecore_timer_add(double(seconds), _onArmedTimeOut, reinterpret_cast<void*>(ticket));
}

void TvxServer::_stopQOSTimer() {
  if (qosTimer == nullptr) return;
  // Only the event loop's thread can delete the timer. Elsewhere (the object finalized on
  // another thread) it is left to expire on the loop, where it finds its object gone.
  if (eina_main_loop_is()) ecore_timer_del(qosTimer);
  qosTimer = nullptr;
}

Eina_Bool TvxServer::_onQOSTimeOut(void* data) {
  TvxServer* server = static_cast<TvxServer*>(data);
  server->qosTimer = nullptr;
  int32_t state = server->streamState.load();
  while (state <= 2 && !server->streamState.compare_exchange_weak(state, 7)) {
  }
  return ECORE_CALLBACK_CANCEL;
}

int32_t TvxServer::Stop() {
  _stopStream();
  return 0;
}

void TvxServer::_stopStream() {
  streamState = 4;
  sessionState = 4;
  stopFlag = true;
  _stopQOSTimer();
  _flushChunkQueue();
  _waitForSessionThread();
  if (client != nullptr) {
    // A transport that fails to cancel or close is still deleted; nothing escapes to the host.
    try {
      client->Talvix_cancel();
    } catch (const std::exception&) {
    }
    try {
      client->Talvix_close();
    } catch (const std::exception&) {
    }
    delete client;
    client = nullptr;
  }
  // No reply of the stopped stream comes now; the next start may begin a new one.
  streamArriving = false;
}

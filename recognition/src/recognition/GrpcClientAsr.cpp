/*
 * Runs one recognition session as a bidirectional Asr2Stream call: open builds the TLS channel,
 * stub, client context and call, then starts StreamReader on its own thread, while prepare, send
 * and process write the Init, the audio packets and the end flag. The reader turns each response
 * into a result map, queues finals on the result thread in the order mResponseOrder gives, passes
 * mode-1 partials straight to the recognizer and turns a failed status into one error. endCall
 * sets mEndedFlag, which the writers and the reader check, and cancels the call under mStateMutex,
 * which also guards mOpened, mEnded and mClientCtx. The destructor joins the reader before it
 * frees the call, context and channel.
 */
#include "GrpcClientAsr.h"

#include <google/protobuf/util/json_util.h>
#include <openssl/ssl.h>
#include <preference.h>
#include <sys/time.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "ASRResultThread.h"
#include "AccessToken.h"
#include "AsrLog.h"
#include "Config.h"
#include "OrvaneRecognizer.h"
#include "SessionClock.h"

namespace {

const char kStarLine[] = "*******************************************";
const double kLatitude = 37.2636;
const double kLongitude = 127.0286;
// The call's deadline, counted from when open creates its client context.
const int kCallDeadlineSeconds = 500;
// Seconds after the first send since prepare at which isSpeechTimeLimitExceeded turns true.
const double kSessionLimitSeconds = 120.0;

// Counts instances that are made and not yet destroyed; the constructor raises it and the
// destructor lowers it as its last step.
std::atomic<int> gLiveInstances{0};

// The conversion status is ignored because the text only feeds log lines.
std::string responseJson(const dict::Asr2Response& response) {
  std::string json;
  (void)google::protobuf::util::MessageToJsonString(response, &json);
  return json;
}

}  // namespace

// Local time to the second plus a fixed suffix, so two calls within the same second give the same
// id.
std::string genConvId() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::strftime(buffer, sizeof(buffer), "%Y%m%dT%H%M%S", &local);
  return std::string("tr-") + buffer + ".695Z" + "-" + "8a340a40";
}

uint64_t genReqId() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  // Whole milliseconds: 5 s and 250000 µs give 5250.
  return static_cast<uint64_t>(tv.tv_sec) * 1000 + static_cast<uint64_t>(tv.tv_usec) / 1000;
}

grpc::ChannelArguments asrChannelArguments() {
  grpc::ChannelArguments arguments;
  arguments.SetCompressionAlgorithm(GRPC_COMPRESS_GZIP);
  arguments.SetInt("grpc.keepalive_time_ms", 2000);
  return arguments;
}

void initTransportSecurity() {
  // A failed setup is only logged, and the caller goes on either way.
  if (OPENSSL_init_ssl(0, nullptr) != 1) ASR_LOGE("the TLS library could not be set up");
}

GrpcClientAsr::GrpcClientAsr(int sessionId, OrvaneRecognizer* recognizer, Config* config,
                             ASRResultThread* resultThread)
    : mRecognizer(recognizer), mSessionId(sessionId), mConfig(config), mResultThread(resultThread) {
  ASR_LOGW("*********** GRPC CLIENT ASR CONSTRUCTOR IN ***************");
  gLiveInstances.fetch_add(1);
  ASR_LOGW("*********** GRPC CLIENT ASR CONSTRUCTOR OUT ***************");
}

int GrpcClientAsr::liveInstances() { return gLiveInstances.load(); }

GrpcClientAsr::~GrpcClientAsr() {
  ASR_LOGW("");
  // The owner cancels or closes an instance first; a reader thread that is
  // still there (an instance that was never ended) is ended the same way.
  if (!mEndedFlag.load() && mStreamThread.joinable()) endCall(true);
  // The reader is joined before the stream, stub and context are freed, since it reads through
  // them until it returns.
  _cancelStreamThread();
  mStub.reset();
  mStream.reset();
  delete mClientCtx;  // after the call object, which refers to it
  mChannel.reset();
  gLiveInstances.fetch_sub(1);
}

void GrpcClientAsr::construct() {
  ASR_LOGW("retv[%d]", 1);
  preference_set_string("GRPC_VERBOSITY", "DEBUG");
  preference_set_string("GRPC_TRACE", "all");
}

void GrpcClientAsr::printSession() { ASR_LOGW("SESSION ID [%d]", mSessionId); }

void GrpcClientAsr::updateTimeStamp() {
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // The session clock time is stored under the state mutex; the wall-clock text below is only
    // logged.
    mTimeStamp = session_clock::now();
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = "";
  asctime_r(&local, text);
  ASR_LOGW("ASR::GrpcClientAsr updateTimeStamp() The current date/time is: %s", text);
}

std::string GrpcClientAsr::getLocale() { return mConfig->getLocale(); }
std::string GrpcClientAsr::getServerAddress() { return mConfig->getServerIP(); }

// Only logs and returns true; no request goes out.
bool GrpcClientAsr::requestNlg(ResultMap) {
  ASR_LOGW("********** GRPC requestNlg IN ***********************");
  return true;
}

// This setter and the two below only write log lines and keep nothing.
void GrpcClientAsr::_setClientCtx(grpc::ClientContext*) {
  ASR_LOGW("********** GRPC _setClientCtx IN ***********************");
  ASR_LOGW("********** GRPC _setClientCtx OUT ***********************");
}

void GrpcClientAsr::_setChannel(std::shared_ptr<grpc::Channel>) {
  ASR_LOGW("********** GRPC _setChannel IN ***********************");
  ASR_LOGW("********** GRPC _setChannel OUT ***********************");
}

void GrpcClientAsr::_setStream(std::shared_ptr<Stream>) {
  ASR_LOGW("********** GRPC _setStream IN ***********************");
  ASR_LOGW("********** GRPC _setStream OUT ***********************");
}

bool GrpcClientAsr::isOpened() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mOpened;
}

bool GrpcClientAsr::openUnderWay() {
  // The probe fails while another thread holds mOpenMutex, which open holds for its whole run and
  // _cancelStreamThread holds while it moves the thread out.
  std::unique_lock<std::mutex> probe(mOpenMutex, std::try_to_lock);
  return !probe.owns_lock();
}

void GrpcClientAsr::setUpChannel() {
  const std::string certPath = mConfig->getCertificatePath();
  const int port = mConfig->getPortNumber();
  const std::string target = mConfig->getServerIP() + ":" + std::to_string(port);
  std::string rootCerts;
  // An empty path or an unreadable file leaves rootCerts empty, and gRPC then uses its default
  // root certificates.
  if (!certPath.empty()) {
    std::ifstream file(certPath, std::ios::binary);
    if (file) rootCerts.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASR_LOGW("**** Default CertPath taken ****");
  ASR_LOGW("certPath[%s] targetServerUrl [%s]", certPath.c_str(), target.c_str());
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = rootCerts;
  grpc::ChannelArguments arguments = asrChannelArguments();
  ASR_LOGW("--- open() CREATING NEW CHANNEL because channel is null ");
  // Each open that gets here makes a new channel and stub for the configured server address, a
  // colon and the port.
  mChannel = grpc::CreateCustomChannel(target, grpc::SslCredentials(options), arguments);
  mStub = dict::DictService::NewStub(mChannel);
  ASR_LOGW("--- open() CHANNEL CREATED. Channel state is  %d",
           static_cast<int>(mChannel->GetState(false)));
}

bool GrpcClientAsr::open(bool) {
  ASR_LOGW("************* GRPC OPEN IN ************* %p **** %d ", static_cast<void*>(this),
           mSessionId);
  // Held until the instance is marked opened, so concurrent opens run one after the other and the
  // second returns at the mOpened check.
  std::unique_lock<std::mutex> openLock(mOpenMutex);
  printSession();
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (mOpened) {
      ASR_LOGW("Open already success for this session");
      return true;
    }
    if (mEnded) {
      ASR_LOGE("Open refused: the session was cancelled or closed");
      return false;
    }
  }
  // The channel is set up outside the state mutex, so a cancel or close can run meanwhile; the
  // second mEnded check below catches it.
  setUpChannel();
  auto* context = new grpc::ClientContext();
  context->set_deadline(std::chrono::system_clock::now() +
                        std::chrono::seconds(kCallDeadlineSeconds));
  {
    // Published before the call starts: a cancel or close from now on cuts
    // the call's start (connection, handshake) instead of waiting for it.
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (mEnded) {
      delete context;
      ASR_LOGE("Open refused: the session was cancelled or closed");
      return false;
    }
    mClientCtx = context;
  }
  ASR_LOGW("******** SESSION is [%d] and STREAM CREATION STARTED ******** ", mSessionId);
  // The stream is shared with the reader thread, which takes its own copy of this pointer.
  mStream = std::shared_ptr<Stream>(mStub->Asr2Stream(context));
  ASR_LOGW("******** SESSION is [%d] and STREAM CREATION COMPLETE ******** ", mSessionId);
  ASR_LOGW("******** STREAM CREATION SUCCESS ********");
  // _getSreamThreadRunning always returns false, so each open that gets this far starts a reader
  // thread.
  if (!_getSreamThreadRunning()) {
    const bool started = _createStreamThread();
    ASR_LOGW("successfully created pthread[%lu]",
             started ? static_cast<unsigned long>(std::hash<std::thread::id>()(mStreamThread.get_id()))
                     : 0UL);
  }
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // Set only after the reader was started, so a later open returns true at once.
    mOpened = true;
  }
  mOpenCond.notify_all();
  openLock.unlock();
  ASR_LOGW("************* GRPC OPEN OUT *************");
  return true;
}

bool GrpcClientAsr::_createStreamThread() {
  try {
    // The reader gets the raw instance pointer; the destructor's join keeps the instance alive
    // while the reader runs.
    mStreamThread = std::thread(&GrpcClientAsr::StreamReader, this);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void GrpcClientAsr::_cancelStreamThread() {
  std::thread reader;
  {
    std::lock_guard<std::mutex> lock(mOpenMutex);
    // Moved out under mOpenMutex so that the join below waits without holding the mutex open uses.
    reader = std::move(mStreamThread);
  }
  if (!reader.joinable()) return;
  if (reader.get_id() == std::this_thread::get_id()) {
    // Never reached: instances are deleted on the command thread.
    ASR_LOGE("stream thread deletes its own instance");
    reader.detach();
    return;
  }
  reader.join();
}

bool GrpcClientAsr::prepare(int mode) {
  ASR_LOGW("************* GRPC PREPARE IN ************* %d", mSessionId);
  printSession();
  ASR_LOGW("mode[%d]", mode);
  ASR_LOGW("******** ASR MODE ********");
  // Restarts the speech time limit, because the next send reads the clock again.
  mTimeStamp = 0;
  if (!mStream) {
    ASR_LOGE("****** prepare: STREAM IS NULL ****** ");
    return false;
  }
  if (cancelUnderWay()) {
    // Cancelled or closed: nothing more goes out on this call.
    ASR_LOGE("prepare: the session was cancelled or closed");
    return false;
  }
  dict::Asr2Request request;
  // Each set_allocated_ call hands the nested message to its parent, so request frees the whole
  // tree when it goes out of scope.
  auto* init = new dict::Asr2Request_Init();
  init->set_conversationid(genConvId());
  init->set_requestid(genReqId());
  init->set_language(mConfig->getLocale());
  init->set_rampcode("mobile");
  init->set_deviceprofile("Pellara Vudad3");
  init->set_enablesavingaudio(false);
  auto* speech = new dict::Asr2Request_SpeechToText();
  auto* audioParams = new dict::Asr2Request_AudioParams();
  audioParams->set_codec(dict::ORVANE_OPUS);
  // The audio format the service is told to expect for every packet that send writes.
  audioParams->set_sampleratehertz(16000);
  speech->set_allocated_audioparams(audioParams);
  speech->set_triggervoicerecognition(false);
  auto* geo = new dict::GeoPosition();
  geo->set_latitude(kLatitude);
  geo->set_longitude(kLongitude);
  speech->set_allocated_geo(geo);
  speech->set_deviceowneroauthtoken(access_token::ownerOauthToken());
  init->set_allocated_speechtotext(speech);
  request.set_allocated_initevent(init);
  // The write's result is only logged; prepare returns true once the request was built and
  // written.
  const bool written = mStream->Write(request);
  ASR_LOGW("Asr Request: stream write status [%d]", written ? 1 : 0);
  ASR_LOGW("asrRequest:  message to json string start");
  const std::string json = access_token::maskedRequestJson(request);
  ASR_LOGW("%s", kStarLine);
  ASR_LOGW("SESSION is [%d] and asrRequest: [asrRequest] %s", mSessionId, json.c_str());
  ASR_LOGW("%s", kStarLine);
  ASR_LOGW("asrRequest:  message to json string end");
  ASR_LOGW("isAsrReady [%d]", isAsrReady.load() ? 1 : 0);
  ASR_LOGW("************* GRPC PREPARE OUT *************");
  return true;
}

bool GrpcClientAsr::send(unsigned char* data, int length) {
  ASR_LOGW("************* GRPC SEND IN *************");
  printSession();
  // Null data and a zero length are refused before the stream is touched.
  if (data == nullptr) {
    ASR_LOGE("send: buffer is null");
    return false;
  }
  if (length == 0) {
    ASR_LOGE("send: readLen is 0");
    return false;
  }
  if (!mStream) {
    ASR_LOGE("****** send: STREAM IS NULL ****** ");
    return false;
  }
  if (cancelUnderWay()) {
    ASR_LOGE("send: the session was cancelled or closed");
    return false;
  }
  // The first packet after prepare starts the speech time limit, and later packets keep that time.
  if (mTimeStamp == 0) mTimeStamp = session_clock::now();
  dict::Asr2Request request;
  auto* audio = new dict::Asr2Request_AudioData();
  audio->set_audiodata(data, static_cast<size_t>(length));
  request.set_allocated_audiodataevent(audio);
  // Opus audio does not compress: gzip would only build and drop a compressor per packet
  // and send the bytes as they are. The call still announces gzip for its other messages.
  (void)mStream->Write(request, grpc::WriteOptions().set_no_compression());
  const std::string json = access_token::maskedRequestJson(request);
  ASR_LOGW("%s", kStarLine);
  ASR_LOGW("SESSION is [%d] and audio event asr2Request: [asrRequest] %s", mSessionId, json.c_str());
  ASR_LOGW("%s", kStarLine);
  ASR_LOGW("writing to stream Done");
  ASR_LOGW("************* GRPC SEND OUT *************");
  return true;
}

bool GrpcClientAsr::process(ResultMap) {
  ASR_LOGW("************* GRPC PROCESS IN *************");
  printSession();
  dict::Asr2Request request;
  auto* audio = new dict::Asr2Request_AudioData();
  audio->set_end(true);
  request.set_allocated_audiodataevent(audio);
  const std::string json = access_token::maskedRequestJson(request);
  ASR_LOGW("PROCESS: SESSION is [%d] and audio event asr2Request: [asrRequest] %s", mSessionId,
           json.c_str());
  // The marker's order number is taken before the end flag goes out, so every
  // final that the end flag brings is numbered after it. The final may still
  // reach the result thread before the marker; it is delivered all the same.
  const int order = mResponseOrder.fetch_add(1) + 1;
  // When the call is gone or ended, the end flag is not written, but the end marker below is still
  // queued.
  if (mStream && !cancelUnderWay()) (void)mStream->Write(request);
  ASR_LOGW("writing to stream Done");
  // The end marker is an empty map queued with the order number taken above and the current
  // generation.
  mResultThread->addResponseToqueue(mSessionId, order, ResultMap(), mGeneration.load());
  ASR_LOGW("entering into sleep");
  ASR_LOGW("************* GRPC PROCESS OUT *************");
  return true;
}

bool GrpcClientAsr::isSpeechTimeLimitExceeded() {
  ASR_LOGW("********** GRPC isSpeechTimeLimitExceeded IN ***********************");
  // No audio written since the last prepare: the limit has not started to run.
  const bool exceeded =
      mTimeStamp != 0 && std::difftime(session_clock::now(), mTimeStamp) >= kSessionLimitSeconds;
  ASR_LOGW("ASR::GrpcClientAsr isSpeechTimeLimitExceeded() %d", exceeded ? 1 : 0);
  return exceeded;
}

void GrpcClientAsr::endCall(bool cancelling) {
  printSession();
  // Set before the call is cancelled: the reader sees it before it can see
  // the cancelled status, and reports nothing.
  mEndedFlag.store(true);
  // mEnded is set under the state mutex, so open either sees it at one of its two checks or has
  // already published the context that TryCancel reaches.
  std::lock_guard<std::mutex> lock(mStateMutex);
  mEnded = true;
  if (mClientCtx != nullptr) {
    if (cancelling) {
      ASR_LOGW("mClientCtx NOT NULL, check 'cntext->call' ");
      ASR_LOGW("mClientCtx->c_call NOT NULL CALL TryCancel()");
    }
    // Ends the call, or its start or a write that is under way, at once.
    mClientCtx->TryCancel();
  } else if (cancelling) {
    ASR_LOGW("mClientCtx is NULL --CANNOT-- CALL TryCancel()");
  }
}

// Always returns true, and the call may still be ending when it does.
bool GrpcClientAsr::cancel() {
  ASR_LOGW("************* SESSION is [%d ]GRPC CANCEL IN *************  ", mSessionId);
  endCall(true);
  ASR_LOGW("************* GRPC CANCEL OUT *************");
  return true;
}

bool GrpcClientAsr::close() {
  ASR_LOGW("************* GRPC CLOSE IN *************");
  endCall(false);
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // The call object refers to the context, so both are released together
    // when the instance is destroyed.
    if (mClientCtx != nullptr) ASR_LOGE("Clearning the context memory");
  }
  // These only log: the channel and stream stay until the destructor frees them.
  _setChannel(nullptr);
  _setStream(nullptr);
  ASR_LOGW("************* GRPC CLOSE OUT *************");
  return true;
}

void GrpcClientAsr::StreamReader(GrpcClientAsr* instance) {
  ASR_LOGW("Pthread, start");
  std::shared_ptr<Stream> stream = instance->mStream;
  dict::Asr2Response response;
  ASR_LOGW("Reading....");
  // The ended flag is checked before the first read, after each read, before Finish and before an
  // error is reported, so a cancel or close at any point ends the reader without a report.
  if (instance->cancelUnderWay()) {
    ASR_LOGW("Cancel has been called exit now");
    ASR_LOGE("Pthread::ForceQuit, End of the module");
    return;
  }
  while (stream->Read(&response)) {
    if (instance->cancelUnderWay()) {
      ASR_LOGW("Cancel has been called break reading");
      break;
    }
    ASR_LOGW("=============[Debug : AsrResponse]=============");
    instance->printSession();
    ASR_LOGW("asr2Response:  message to json string start");
    const std::string json = responseJson(response);
    ASR_LOGW("asr2Response:  message to json string end");
    ASR_LOGW("%s", kStarLine);
    ASR_LOGW("SESSION is [%d] and asr2Response: [asrResponse] %s", instance->mSessionId, json.c_str());
    ASR_LOGW("%s", kStarLine);
    if (response.type_case() == dict::Asr2Response::kAsrReady) {
      ASR_LOGW("=============[Debug : Asr2Response : isAsrReady]============= ");
      instance->isAsrReady.store(true);
    } else if (response.type_case() == dict::Asr2Response::kTranscriptionResult) {
      const auto& result = response.transcriptionresult();
      if (result.invalidwakeup()) ASR_LOGW("Invalid Wakeup Caught");
      const auto& display = result.formattedtranscription().forclientdisplay();
      ASR_LOGW("Asr Response Text: %s\n", display.text().c_str());
      ASR_LOGW("Asr Response ITN: %s\n", display.timinginfo().c_str());
    }
    // Every response goes on, ready messages included, and resultasr finds no transcription in
    // those.
    instance->resultasr(&response);
  }
  ASR_LOGW("Check Stream Reading finish Status");
  if (instance->cancelUnderWay()) {
    ASR_LOGW("Cancel has been called exit now");
    ASR_LOGE("Pthread::ForceQuit, End of the module");
    return;
  }
  // Finish is reached only when the reads end without a cancel; an OK status ends the thread with
  // nothing reported.
  grpc::Status status = stream->Finish();
  ASR_LOGW("Process Stream Finishing");
  if (status.ok()) {
    ASR_LOGW("**** Stream Reading: STATUS IS OK ******");
    ASR_LOGW("Exiting....");
    return;
  }
  if (instance->cancelUnderWay()) {
    ASR_LOGW("Cancel has been called exit now");
    ASR_LOGE("Pthread::ForceQuit, End of the module");
    return;
  }
  // The trailing metadata is read from the context after Finish; its keys and values are not
  // null-terminated, so they are printed with %.*s and explicit lengths.
  const auto& trailing = instance->mClientCtx->GetServerTrailingMetadata();
  if (!trailing.empty()) {
    ASR_LOGW("GrpcClientTransport GetServerTrailingMetadata MultiMap Size [%zu]", trailing.size());
    for (const auto& entry : trailing) {
      ASR_LOGW("GrpcClientTransport GetServerTrailingMetadata Key [%.*s] ==> Value [%.*s]",
               static_cast<int>(entry.first.size()), entry.first.data(),
               static_cast<int>(entry.second.size()), entry.second.data());
      ASR_LOGW("GrpcClientTransport GetServerTrailingMetadata Key Length [%zu] ==> Value Length [%zu]",
               entry.first.size(), entry.second.size());
    }
  }
  ASR_LOGW("**** Stream Reading: STATUS IS FAILED ******");
  ASR_LOGW("Finish Rpc failed[%d]", static_cast<int>(status.error_code()));
  ASR_LOGW("Finish Rpc failed[%s]", status.error_message().c_str());
  ASR_LOGW("Finish Rpc failed[%s]", status.error_details().c_str());
  if (instance->cancelUnderWay()) {
    ASR_LOGW("Stream Reading: reporting error: grpcTransport is not available");
    ASR_LOGW("Exiting....");
    return;
  }
  // One error report per failed call; reportError uses only the message of the arguments passed.
  instance->reportError(static_cast<int>(status.error_code()), status.error_message(),
                        status.error_details(), 4);
  ASR_LOGW("Exiting....");
}

void GrpcClientAsr::resultasr(const dict::Asr2Response* response) {
  ASR_LOGW("************* GRPC ASR RESPONSE IN *************");
  // For a response without a transcription, protobuf returns the default message, so the text
  // fields are empty and transcriptioncompleted is false.
  const auto& result = response->transcriptionresult();
  const auto& display = result.formattedtranscription().forclientdisplay();
  ResultMap r;
  r["utterance"] = display.text();
  r["utterancetoken"] = display.tokenizedtext();
  // A display text of a single space gives an empty itn, which in mode 1 keeps the response out of
  // the merged result.
  r["itn"] = display.text() == " " ? std::string() : display.timinginfo();
  r["startSeqNum"] = std::to_string(mStartSeqNum.load());
  if (result.transcriptioncompleted()) {
    ASR_LOGW("ASR ITN: %s ", r["itn"].c_str());
    // A final takes the next order number, so it is numbered after any end marker that was
    // numbered before it.
    const int order = mResponseOrder.fetch_add(1) + 1;
    mResultThread->addResponseToqueue(mSessionId, order, r, mGeneration.load());
  } else if (mRecognizer->getAsrMode() == 1) {
    // m is a local copy, so the values appended here only shape this notification and leave the
    // result thread's map unchanged; for example, a utterance of "good " in m and "day" in r gives
    // "good day".
    ResultMap m = mResultThread->getMultiSessionResult();
    for (const auto& entry : r) {
      if (r["itn"].empty()) {
        ASR_LOGW("empty ITN ");
      } else {
        m[entry.first] += entry.second;
      }
    }
    auto itn = m.find("itn");
    // The partial goes out only with a non-empty merged itn and while the instance is not ended,
    // and it carries the instance's generation.
    if (itn != m.end() && !itn->second.empty() && !cancelUnderWay())
      mRecognizer->notifyPartialResult(mGeneration.load(), m);
  }
  ASR_LOGW("************* GRPC ASR RESPONSE OUT *************");
}

void GrpcClientAsr::reportError(int, std::string message, std::string, int) {
  ASR_LOGW("************* GRPC ERROR IN *************");
  // The recognizer learns that the session failed before the listener's error goes out.
  mRecognizer->streamFailed(mSessionId);
  mRecognizer->notifyError(mGeneration.load(), message);
  ASR_LOGW("************* GRPC ERROR OUT *************");
}

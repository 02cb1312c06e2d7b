// What the loopback service records of its calls, over a real TLS connection: every audio
// packet's size in order, per call, however many packets a call carries.
#include <gtest/gtest.h>
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "index.grpc.pb.h"
#include "loopback_asr_server.h"
#include "test_certificate.h"

namespace {

// This is the upper bound for WaitForEndedCalls, and the test fails if the calls have not all
// ended by then.
const std::chrono::milliseconds kWait(20000);

class CallRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    cert_ = loopback_asr::TestCertificate::Create(&error);
    ASSERT_TRUE(cert_) << error;
    loopback_asr::ServerOptions options;
    options.certPath = cert_->certPath();
    options.keyPath = cert_->keyPath();
    server_.reset(new loopback_asr::LoopbackAsrServer(options));
    ASSERT_TRUE(server_->Start(&error)) << error;
    std::ifstream file(cert_->certPath(), std::ios::binary);
    grpc::SslCredentialsOptions credentials;
    // The self-signed certificate is its own root, so loading it as the root set lets the TLS
    // handshake with the server succeed.
    credentials.pem_root_certs.assign(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
    stub_ = dict::DictService::NewStub(
        grpc::CreateChannel(server_->target(), grpc::SslCredentials(credentials)));
  }

  // One call: the given audio packets (bytes that are no Opus), then the end flag.
  void Call(const std::vector<size_t>& sizes) {
    grpc::ClientContext context;
    auto stream = stub_->Asr2Stream(&context);
    for (size_t size : sizes) {
      dict::Asr2Request request;
      // Every byte is 0x01, so only the size of each packet carries anything to check.
      request.mutable_audiodataevent()->set_audiodata(std::string(size, '\x01'));
      ASSERT_TRUE(stream->Write(request));
    }
    dict::Asr2Request end;
    // The end flag travels in its own request after the packets, so a call with no sizes sends
    // only this request.
    end.mutable_audiodataevent()->set_end(true);
    ASSERT_TRUE(stream->Write(end));
    // This half-closes the stream, then drains responses until the server ends the call; their
    // content is ignored here.
    stream->WritesDone();
    dict::Asr2Response response;
    while (stream->Read(&response)) {
    }
    EXPECT_TRUE(stream->Finish().ok());
  }

  // Members are destroyed in reverse order (stub_, then server_, then cert_), so the certificate
  // folder outlives the server that uses it.
  std::unique_ptr<loopback_asr::TestCertificate> cert_;
  std::unique_ptr<loopback_asr::LoopbackAsrServer> server_;
  std::unique_ptr<dict::DictService::Stub> stub_;
};

TEST_F(CallRecordTest, EveryPacketSizeIsKeptInOrderPerCall) {
  std::vector<size_t> first;
  // Sizes run from 1 to 300 in scattered order (i = 0 gives 1, i = 1 gives 38, i = 9 gives 1 + 333
  // % 300 = 34), so any reordering or merging of packets shows.
  for (size_t i = 0; i < 600; ++i) first.push_back(1 + (i * 37) % 300);
  const std::vector<size_t> second = {5, 1, 17};
  Call(first);
  Call(second);
  Call({});
  // The server's records are read only after it has seen three calls end, and a timeout fails the
  // test here.
  ASSERT_TRUE(server_->WaitForEndedCalls(3, kWait));
  const std::vector<loopback_asr::CallRecord> calls = server_->Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].packetBytes, first);
  // The end request is not counted as audio, so 600 audio writes plus one end give 600.
  EXPECT_EQ(calls[0].audioPackets, 600);
  EXPECT_TRUE(calls[0].endReceived);
  EXPECT_EQ(calls[1].packetBytes, second);
  EXPECT_EQ(calls[1].audioPackets, 3);
  EXPECT_TRUE(calls[2].packetBytes.empty());
  EXPECT_TRUE(calls[2].endReceived);
  for (const auto& call : calls) EXPECT_TRUE(call.ended);
}

}  // namespace

// The DictService stub against a loopback server built on the generated service base.
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "index.grpc.pb.h"

namespace {

// Answers Asr2Stream only: every AudioData event is echoed back as a transcription of
// its size; the other methods keep the base class's UNIMPLEMENTED.
class EchoService final : public dict::DictService::Service {
 public:
  // Reads until the client half-closes or sends an end flag. Each request gets exactly one
  // response, written before the next read.
  grpc::Status Asr2Stream(
      grpc::ServerContext*,
      grpc::ServerReaderWriter<dict::Asr2Response, dict::Asr2Request>* stream) override {
    dict::Asr2Request request;
    while (stream->Read(&request)) {
      dict::Asr2Response response;
      // Any request that is not an init is treated as audio, because an unset audiodataevent reads
      // as its default and would give the text "0".
      if (request.has_initevent()) {
        response.mutable_asrready()->set_cesreqid(request.initevent().conversationid());
      } else {
        auto* tr = response.mutable_transcriptionresult();
        // The text is the decimal byte count of the audio, so 42 bytes come back as "42".
        tr->mutable_formattedtranscription()->mutable_forclientdisplay()->set_text(
            std::to_string(request.audiodataevent().audiodata().size()));
        tr->set_transcriptioncompleted(request.audiodataevent().end());
      }
      stream->Write(response);
      // Breaking out after the end event finishes the call with OK, so the client's next Read
      // returns false.
      if (request.has_audiodataevent() && request.audiodataevent().end()) break;
    }
    return grpc::Status::OK;
  }
};

class DictServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grpc::ServerBuilder builder;
    // Port 0 lets the system choose a free port. Once the server starts, gRPC writes the chosen
    // port into `port`, and it stays 0 if binding failed.
    int port = 0;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterService(&service_);
    server_ = builder.BuildAndStart();
    // An ASSERT that fails in SetUp stops the test before its body runs.
    ASSERT_NE(nullptr, server_);
    ASSERT_NE(0, port);
    stub_ = dict::DictService::NewStub(grpc::CreateChannel(
        "127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()));
  }
  void TearDown() override {
    // Shutdown is skipped when the build failed. Because server_ is declared after service_, it is
    // destroyed first, so the service outlives the server.
    if (server_) server_->Shutdown();
  }

  EchoService service_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<dict::DictService::Stub> stub_;
};

}  // namespace

TEST_F(DictServiceTest, Asr2StreamCarriesRequestsAndResponsesBothWays) {
  grpc::ClientContext context;
  // The deadline turns a server that never answers into a failed call instead of a hung test.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  auto call = stub_->Asr2Stream(&context);
  ASSERT_NE(nullptr, call);

  dict::Asr2Request init;
  init.mutable_initevent()->set_conversationid("conv-1");
  ASSERT_TRUE(call->Write(init));
  dict::Asr2Response response;
  // Each write is followed by one read, matching the server's one response per request.
  ASSERT_TRUE(call->Read(&response));
  EXPECT_EQ(dict::Asr2Response::kAsrReady, response.type_case());
  EXPECT_EQ("conv-1", response.asrready().cesreqid());

  dict::Asr2Request audio;
  audio.mutable_audiodataevent()->set_audiodata(std::string(42, '\x01'));
  ASSERT_TRUE(call->Write(audio));
  ASSERT_TRUE(call->Read(&response));
  EXPECT_EQ("42", response.transcriptionresult().formattedtranscription().forclientdisplay().text());
  EXPECT_FALSE(response.transcriptionresult().transcriptioncompleted());

  dict::Asr2Request end;
  // The closing event carries only the end flag and no audio.
  end.mutable_audiodataevent()->set_end(true);
  ASSERT_TRUE(call->Write(end));
  ASSERT_TRUE(call->Read(&response));
  EXPECT_TRUE(response.transcriptionresult().transcriptioncompleted());
  // The server has already returned, so the stream reports its end.
  EXPECT_FALSE(call->Read(&response));
  EXPECT_TRUE(call->Finish().ok());
}

TEST_F(DictServiceTest, MethodsNotOverriddenAnswerUnimplemented) {
  struct Case {
    const char* name;
    // Each case makes its own unary call on a fresh context with its own deadline.
    std::function<grpc::Status(grpc::ClientContext*)> call;
  };
  const std::vector<Case> cases = {
      {"HealthCheck",
       [&](grpc::ClientContext* c) {
         dict::HealthCheckResponse r;
         return stub_->HealthCheck(c, dict::HealthCheckRequest(), &r);
       }},
      {"Metrics",
       [&](grpc::ClientContext* c) {
         dict::MetricsResponse r;
         return stub_->Metrics(c, dict::MetricsRequest(), &r);
       }},
      {"Analytics",
       [&](grpc::ClientContext* c) {
         dict::AnalyticsResponse r;
         return stub_->Analytics(c, dict::AnalyticsRequest(), &r);
       }},
      {"ServerInfo",
       [&](grpc::ClientContext* c) {
         dict::ServerInfoResponse r;
         return stub_->ServerInfo(c, dict::ServerInfoRequest(), &r);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    const grpc::Status status = c.call(&context);
    EXPECT_EQ(grpc::StatusCode::UNIMPLEMENTED, status.error_code());
    // The test expects the generated base's UNIMPLEMENTED status to carry an empty message.
    EXPECT_EQ("", status.error_message());
  }
}

TEST(DictServiceSchema, MethodPathsAndKinds) {
  const auto* service = google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(
      "dict.DictService");
  ASSERT_NE(nullptr, service);
  struct Method {
    const char* name;
    const char* input;
    const char* output;
    bool streaming;
  };
  const std::vector<Method> methods = {
      {"Asr2Stream", "dict.Asr2Request", "dict.Asr2Response", true},
      {"HealthCheck", "dict.HealthCheckRequest", "dict.HealthCheckResponse", false},
      {"Metrics", "dict.MetricsRequest", "dict.MetricsResponse", false},
      {"Analytics", "dict.AnalyticsRequest", "dict.AnalyticsResponse", false},
      {"ServerInfo", "dict.ServerInfoRequest", "dict.ServerInfoResponse", false},
  };
  ASSERT_EQ(static_cast<int>(methods.size()), service->method_count());
  // method(i) follows the declaration order in the proto, and the table mirrors that order.
  for (int i = 0; i < service->method_count(); ++i) {
    const auto* m = service->method(i);
    SCOPED_TRACE(methods[i].name);
    EXPECT_EQ(methods[i].name, m->name());
    // Rebuilds the "/package.Service/Method" path that gRPC uses for the call from the descriptor
    // and compares it with the expected text.
    EXPECT_EQ(std::string("/dict.DictService/") + methods[i].name,
              "/" + service->full_name() + "/" + m->name());
    EXPECT_EQ(methods[i].input, m->input_type()->full_name());
    EXPECT_EQ(methods[i].output, m->output_type()->full_name());
    // Asr2Stream is the only method that streams, and it streams in both directions.
    EXPECT_EQ(methods[i].streaming, m->client_streaming());
    EXPECT_EQ(methods[i].streaming, m->server_streaming());
  }
}

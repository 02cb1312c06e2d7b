// The shared position message, the codec and status enumerations, and the registration
// of the nine schema files with the protobuf runtime.
#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "codec.pb.h"
#include "index.pb.h"
#include "shared.pb.h"
#include "status.pb.h"
#include "wire_bytes.h"

using wire::Bytes;
using wire::Hex;
using wire::Serialize;

// Each double goes out as its tag and then eight little-endian bytes: 0x09, 0x11 and 0x19 are
// fields 1 to 3 with wire type 1, and 0x20 0x01 is field 4 as a varint. A zero value is omitted,
// so the default case serializes to nothing.
TEST(GeoPositionWire, FieldsAndZeroValues) {
  struct Case {
    const char* name;
    double latitude, longitude, accuracy;
    bool locationDisabled;
    std::string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every case sets all four fields, so the zero-valued ones check omission as well.
  const std::vector<Case> cases = {
      {"default", 0, 0, 0, false, ""},
      {"longitude 1.5 alone", 0, 1.5, 0, false, Bytes({0x11, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"latitude -2", -2, 0, 0, false, Bytes({0x09, 0, 0, 0, 0, 0, 0, 0x00, 0xC0})},
      {"locationDisabled alone", 0, 0, 0, true, Bytes({0x20, 0x01})},
      // The installed runtime compares the bits of a double with zero, so -0.0 is written.
      {"accuracy -0.0", 0, 0, -0.0, false, Bytes({0x19, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {"accuracy NaN", 0, 0, nan, false, Bytes({0x19, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dict::GeoPosition geo;
    geo.set_latitude(c.latitude);
    geo.set_longitude(c.longitude);
    geo.set_accuracy(c.accuracy);
    geo.set_locationdisabled(c.locationDisabled);
    const std::string bytes = Serialize(geo);
    EXPECT_EQ(Hex(c.expected), Hex(bytes));
    dict::GeoPosition back;
    ASSERT_TRUE(back.ParseFromString(bytes));
    EXPECT_EQ(c.locationDisabled, back.locationdisabled());
    // Values are not compared directly, because NaN never equals itself and -0.0 equals 0.0; the
    // sign bit is what shows that -0.0 came back.
    EXPECT_EQ(std::signbit(c.accuracy), std::signbit(back.accuracy()));
  }
  dict::GeoPosition truncated;
  // 0x09 announces an eight-byte double but only three bytes follow, so the parse fails.
  EXPECT_FALSE(truncated.ParseFromString(Bytes({0x09, 0, 0, 0})));
}

TEST(SharedEnums, Validity) {
  struct Case {
    const char* name;
    bool (*isValid)(int);
    std::vector<int> valid, invalid;
  };
  // The generated _IsValid accepts only declared numbers. 16 is valid for GrpcErrorCode because
  // UNAUTHENTICATED holds it, and JaxoErrorCode's sparse ranges leave gaps such as 2, 1001 and
  // 2014 invalid.
  const std::vector<Case> cases = {
      {"AudioCodec", dict::AudioCodec_IsValid, {0, 1, 5, 6}, {-1, 7}},
      {"GrpcErrorCode", dict::GrpcErrorCode_IsValid, {0, 8, 15, 16}, {-1, 17}},
      {"JaxoErrorCode", dict::JaxoErrorCode_IsValid,
       {0, 1, 10, 14, 1000, 1011, 2000, 2012, 2013, 3008, 4000, 5002, 6012, 7002, 8000, 8025},
       {2, 9, 15, 1001, 2014, 3009, 4001, 6013, 8001, 8030}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int v : c.valid) EXPECT_TRUE(c.isValid(v)) << v;
    for (int v : c.invalid) EXPECT_FALSE(c.isValid(v)) << v;
  }
}

TEST(SharedEnums, DeclarationOrderAndOptions) {
  const auto* codec = dict::AudioCodec_descriptor();
  const std::vector<std::string> codecs = {"UNSPECIFIED", "LINEAR16", "OGG_OPUS", "FLAC",
                                           "SPEEX",       "ORVANE_OPUS", "WAV"};
  ASSERT_EQ(7, codec->value_count());
  // Codec numbers equal their index, so the enum has no gaps from 0 to 6.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(codecs[i], codec->value(i)->name());
    EXPECT_EQ(i, codec->value(i)->number());
  }

  const auto* grpc = dict::GrpcErrorCode_descriptor();
  ASSERT_EQ(17, grpc->value_count());
  // value(i) follows declaration order, so index 8 holds UNAUTHENTICATED with number 16, while
  // number 8 sits at index 9.
  EXPECT_EQ("UNAUTHENTICATED", grpc->value(8)->name());
  EXPECT_EQ(16, grpc->value(8)->number());
  EXPECT_EQ("RESOURCE_EXHAUSTED", grpc->value(9)->name());
  EXPECT_EQ("DATA_LOSS", grpc->value(16)->name());

  const auto* jaxo = dict::JaxoErrorCode_descriptor();
  ASSERT_EQ(58, jaxo->value_count());
  // A set as large as the value count shows that no two enumerators share a number, and the
  // increasing check shows that declaration order matches number order.
  std::set<int> numbers;
  int deprecatedValues = 0;
  for (int i = 0; i < jaxo->value_count(); ++i) {
    numbers.insert(jaxo->value(i)->number());
    if (jaxo->value(i)->options().deprecated()) ++deprecatedValues;
    if (i > 0) {
      EXPECT_LT(jaxo->value(i - 1)->number(), jaxo->value(i)->number());
    }
  }
  EXPECT_EQ(58u, numbers.size());
  EXPECT_EQ(1, deprecatedValues);
  EXPECT_TRUE(jaxo->FindValueByName("ASR_UNAVAILABLE")->options().deprecated());
  EXPECT_EQ(2012, jaxo->FindValueByName("ASR_UNAVAILABLE")->number());
  EXPECT_EQ("DEV_CENTER_API_FAIL", jaxo->value(57)->name());
}

TEST(SchemaRegistration, AllNineFilesAreInTheGeneratedPool) {
  struct File {
    const char* name;
    const char* javaPackage;
    std::vector<std::string> dependencies;
  };
  // Dependencies are compared in import order; index.proto imports five files and declares no
  // messages of its own.
  const std::vector<File> files = {
      {"analytics.proto", "com.orvane.dict.analytics", {}},
      {"asr2.proto", "com.orvane.dict.asr2", {"codec.proto", "shared.proto"}},
      {"codec.proto", "com.orvane.dict.codec", {}},
      {"healthcheck.proto", "com.orvane.dict.healthCheck", {"status.proto"}},
      {"index.proto", "com.orvane.dict.service",
       {"asr2.proto", "metrics.proto", "analytics.proto", "healthcheck.proto", "serverinfo.proto"}},
      {"metrics.proto", "com.orvane.dict.metrics", {}},
      {"serverinfo.proto", "com.orvane.dict.serverInfo", {}},
      {"shared.proto", "com.orvane.dict.shared", {}},
      {"status.proto", "com.orvane.dict.status", {}},
  };
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const auto* file = pool->FindFileByName(f.name);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("dict", file->package());
    EXPECT_EQ(google::protobuf::FileDescriptor::SYNTAX_PROTO3, file->syntax());
    EXPECT_EQ(f.javaPackage, file->options().java_package());
    EXPECT_TRUE(file->options().java_multiple_files());
    ASSERT_EQ(static_cast<int>(f.dependencies.size()), file->dependency_count());
    for (int i = 0; i < file->dependency_count(); ++i) {
      EXPECT_EQ(f.dependencies[i], file->dependency(i)->name());
    }
  }
  const auto* index = pool->FindFileByName("index.proto");
  ASSERT_NE(nullptr, index);
  // All five imports of index.proto are public, so a file that imports index.proto also sees the
  // definitions of those five.
  EXPECT_EQ(5, index->public_dependency_count());
  EXPECT_EQ(0, index->message_type_count());
}

// A self-signed TLS certificate for 127.0.0.1 and localhost, made with the
// openssl command into a new temporary folder that is removed again when the
// object goes away.
#ifndef NEROVA_TOOLS_LOOPBACK_ASR_TEST_CERTIFICATE_H
#define NEROVA_TOOLS_LOOPBACK_ASR_TEST_CERTIFICATE_H

#include <memory>
#include <string>

namespace loopback_asr {

class TestCertificate {
 public:
  // Runs `openssl req -x509 ...`; null (with *error set) when it fails.
  static std::unique_ptr<TestCertificate> Create(std::string* error);
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  const std::string& certPath() const { return certPath_; }
  const std::string& keyPath() const { return keyPath_; }
  const std::string& folder() const { return folder_; }

 private:
  TestCertificate() = default;
  std::string folder_;
  std::string certPath_;
  std::string keyPath_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace loopback_asr

#endif  // NEROVA_TOOLS_LOOPBACK_ASR_TEST_CERTIFICATE_H

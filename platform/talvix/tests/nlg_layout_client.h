// A client built with the recognition build's callback layout, made in a
// translation unit of its own (one layout per translation unit).
#ifndef NEROVA_PLATFORM_TALVIX_TESTS_NLG_LAYOUT_CLIENT_H
#define NEROVA_PLATFORM_TALVIX_TESTS_NLG_LAYOUT_CLIENT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

class Talvix;

// Records which slots were called, by name ("ASR", "NLU", "Prepare", "NLG").
class NlgLayoutClient {
 public:
  NlgLayoutClient();
  ~NlgLayoutClient();
  Talvix& client();
  std::vector<std::string> Slots() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // NEROVA_PLATFORM_TALVIX_TESTS_NLG_LAYOUT_CLIENT_H

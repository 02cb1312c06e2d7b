// reply-host: a messaging host for the smart-reply plug-in.
//
//   reply-host PLUGIN DATA_DIR [PERSONAL_DIR]
//
// Loads PLUGIN with dlopen by file name, looks up `create` and `destroy`, opens the engine on
// DATA_DIR and PERSONAL_DIR (a directory; a final "/" is added when missing; none means no
// personalisation) and reads commands from standard input, one per line:
//   SENDER: MESSAGE          prints the suggestions for MESSAGE from SENDER, one per line,
//                            as "SENDER> suggestion" (or "SENDER> (no suggestion)")
//   !sent SENDER: REPLY      tells the engine that REPLY was sent to SENDER's last message
//   # ...                    a comment, echoed; empty lines are skipped
// The exit status is 0 when every command ran, 1 when the plug-in or the engine could not be
// loaded or a line could not be read, 2 on misuse.
#include <dlfcn.h>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/SmartReplyAPIWrapper.h"

namespace {

typedef Lumivex::SmartReplyAPIWrapper* (*CreateFunction)();
typedef void (*DestroyFunction)(Lumivex::SmartReplyAPIWrapper*);

// The loaded plug-in; closes it on every way out.
class Plugin {
 public:
  explicit Plugin(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Plugin() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  void* symbol(const char* name) const { return dlsym(handle_, name); }

 private:
  void* handle_;
};

// "SENDER: TEXT" into its two parts; false when there is no ": ".
bool splitLine(const std::string& line, std::string* sender, std::string* text) {
  size_t colon = line.find(": ");
  if (colon == std::string::npos || colon == 0) return false;
  *sender = line.substr(0, colon);
  *text = line.substr(colon + 2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: reply-host PLUGIN DATA_DIR [PERSONAL_DIR]\n";
    return 2;
  }
  std::string personalDir = argc == 4 ? argv[3] : "";
  if (!personalDir.empty() && personalDir.back() != '/') personalDir += '/';

  Plugin plugin(argv[1]);
  if (!plugin.loaded()) {
    std::cerr << "reply-host: cannot load " << argv[1] << ": " << dlerror() << "\n";
    return 1;
  }
  auto create = reinterpret_cast<CreateFunction>(plugin.symbol("create"));
  auto destroy = reinterpret_cast<DestroyFunction>(plugin.symbol("destroy"));
  if (create == nullptr || destroy == nullptr) {
    std::cerr << "reply-host: " << argv[1] << " lacks create or destroy\n";
    return 1;
  }
  std::unique_ptr<Lumivex::SmartReplyAPIWrapper, DestroyFunction> api(create(), destroy);
  if (!api) {
    std::cerr << "reply-host: create failed\n";
    return 1;
  }
  if (api->openEngine(argv[2], personalDir) != 1) {
    std::cerr << "reply-host: the engine could not be opened on " << argv[2] << "\n";
    return 1;
  }

  std::map<std::string, std::string> lastMessage;
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::cout << line << "\n";
      continue;
    }
    std::string sender, text;
    const std::string sent = "!sent ";
    if (line.compare(0, sent.size(), sent) == 0) {
      if (!splitLine(line.substr(sent.size()), &sender, &text)) {
        std::cerr << "reply-host: cannot read: " << line << "\n";
        status = 1;
        continue;
      }
      api->notify("", sender, lastMessage[sender], text, false);
      std::cout << "(sent to " << sender << ": " << text << ")\n";
      continue;
    }
    if (!splitLine(line, &sender, &text)) {
      std::cerr << "reply-host: cannot read: " << line << "\n";
      status = 1;
      continue;
    }
    lastMessage[sender] = text;
    std::cout << sender << ": " << text << "\n";
    std::vector<std::string> replies;
    api->findReply("", sender, text, replies);
    if (replies.empty()) std::cout << sender << "> (no suggestion)\n";
    for (const auto& reply : replies) std::cout << sender << "> " << reply << "\n";
  }
  api->closeEngine();
  return status;
}

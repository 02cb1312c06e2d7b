// A messaging host that loads the smart-reply plug-in twice: from its build path, then a copy of
// the same file from another folder (an update installed into a new folder, or a second language
// plug-in built from the same code).
//
//   reply_second_copy_host PLUGIN DATA_DIR --first unloaded|kept --scope local|global
//
// The first copy is loaded from PLUGIN and used: its suggestions come back, and notify teaches it a
// wording that its next suggestions show. Then, with `--first unloaded`, the first copy's object
// is destroyed and the library closed before the copy is loaded; with `--first kept`, the first
// copy stays loaded with its engine open, and both are used in turn after the second arrived.
// Each copy learns in a personal folder of its own. Both copies are loaded with the given scope.
//
// Built twice from this file: reply_second_copy_host, and reply_schema_host (HOST_HAS_SCHEMA),
// which carries its own generated classes of the rules-model schema, registered in the process's
// descriptor pool before the plug-in arrives, and checks that they still work beside the plug-in.
//
// A copy that registers anything process-wide under a name the other one uses aborts this program
// inside dlopen; CTest runs it as a program of its own so that such an abort fails the test. Each
// failed check prints a line; the exit status is 0 when every check passed, 1 otherwise, 2 on
// misuse.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host_checks.h"

#ifdef HOST_HAS_SCHEMA
#include <google/protobuf/descriptor.h>

#include "mech_desc.pb.h"
#endif

namespace {

using host_checks::Api;
using host_checks::check;
using host_checks::CreateFunction;
using host_checks::DestroyFunction;
using host_checks::g_failures;
using host_checks::joined;
using host_checks::ScratchDir;

typedef std::vector<std::string> Texts;

// One loaded copy of the plug-in with one API object whose engine is open on a personal folder of
// its own. Destroys the object and closes the library on every way out.
class PluginCopy {
 public:
  PluginCopy(const std::string& name, const std::string& file, int scope) : name_(name) {
    handle_ = dlopen(file.c_str(), RTLD_NOW | scope);
    if (handle_ == nullptr) {
      check(false, name_ + ": cannot load " + file + ": " + dlerror());
      return;
    }
    // The library really is the file asked for, not the other copy under a second name.
    link_map* map = nullptr;
    check(dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
              std::filesystem::equivalent(map->l_name, file),
          name_ + " is loaded from " + file);
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle_, "create"));
    destroy_ = reinterpret_cast<DestroyFunction>(dlsym(handle_, "destroy"));
    check(create != nullptr && destroy_ != nullptr, name_ + " exports create and destroy");
    if (create == nullptr || destroy_ == nullptr) return;
    api_ = create();
    check(api_ != nullptr, name_ + ": create gives an object");
  }
  ~PluginCopy() { close(true); }
  PluginCopy(const PluginCopy&) = delete;
  PluginCopy& operator=(const PluginCopy&) = delete;

  bool usable() const { return api_ != nullptr; }

  // Destroys the object and, with `unload`, closes the library.
  void close(bool unload) {
    if (api_ != nullptr) destroy_(api_);
    api_ = nullptr;
    if (unload && handle_ != nullptr) check(dlclose(handle_) == 0, name_ + " closes");
    handle_ = nullptr;
  }

  void openEngine(const std::string& dataDir, const std::string& personalDir) {
    check(api_->openEngine(dataDir, personalDir) == 1, name_ + ": the engine opens");
  }

  Texts find(const std::string& sender, const std::string& message) const {
    Texts replies;
    api_->findReply("", sender, message, replies);
    return replies;
  }

  void expect(const std::string& sender, const std::string& message, const Texts& expected,
              const std::string& when) const {
    const Texts got = find(sender, message);
    check(got == expected, name_ + ": " + sender + " " + when + ": " + joined(got));
  }

  void notify(const std::string& sender, const std::string& message, const std::string& reply) {
    api_->notify("", sender, message, reply, true);
  }

 private:
  std::string name_;
  void* handle_ = nullptr;
  DestroyFunction destroy_ = nullptr;
  Api* api_ = nullptr;
};

const char kQuestion[] = "Are you free tonight?";
const Texts kPlain{"Yes", "No", "Maybe"};

// Suggestions come back, and a sent reply teaches the wording that the next suggestions to that
// sender show.
void useOnce(PluginCopy& copy, const std::string& sender, const std::string& reply) {
  copy.expect(sender, kQuestion, kPlain, "before learning");
  copy.expect(sender, "Thanks a lot!", Texts{"You're welcome!", "No problem.", "Anytime."},
              "thanked");
  copy.notify(sender, kQuestion, reply);
  copy.expect(sender, kQuestion, Texts{reply, "No", "Maybe"}, "after learning");
}

#ifdef HOST_HAS_SCHEMA
// The host's own classes of the schema, registered in the process-wide pool when this program
// started: they still describe, serialize and parse.
void checkHostSchema(const std::string& when) {
  const google::protobuf::FileDescriptor* file =
      google::protobuf::DescriptorPool::generated_pool()->FindFileByName("mech_desc.proto");
  check(file != nullptr && file == machines::Rules_set_description::descriptor()->file(),
        "the host's schema file is registered " + when);
  machines::Rules_set_description rules;
  rules.mutable_signature()->set_n_attributes(7);
  rules.mutable_signature()->set_id_attribute_index(0);
  rules.mutable_signature()->set_any_symbol(-1);
  machines::Rules_set_description parsed;
  check(parsed.ParseFromString(rules.SerializeAsString()) &&
            parsed.signature().n_attributes() == 7 &&
            parsed.ShortDebugString().find("n_attributes: 7") != std::string::npos,
        "the host's schema classes work " + when + ": " + parsed.ShortDebugString());
}
#endif

struct Options {
  std::string plugin;
  std::string dataDir;
  int keepFirst = -1;
  int scope = -1;
};

bool parse(int argc, char** argv, Options* options) {
  if (argc != 7) return false;
  options->plugin = argv[1];
  options->dataDir = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--first" && (value == "unloaded" || value == "kept")) {
      options->keepFirst = value == "kept";
    } else if (name == "--scope" && (value == "local" || value == "global")) {
      options->scope = value == "local" ? RTLD_LOCAL : RTLD_GLOBAL;
    } else {
      return false;
    }
  }
  return options->keepFirst != -1 && options->scope != -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, &options)) {
    std::cerr << "usage: reply_second_copy_host PLUGIN DATA_DIR --first unloaded|kept "
                 "--scope local|global\n";
    return 2;
  }
  unsetenv("NEROVA_PERSONAL_DB_KEY");
  ScratchDir work("reply-second-copy");
  const std::string firstPersonal = work.path() + "/first/";
  const std::string secondPersonal = work.path() + "/second/";
  const std::string copyFolder = work.path() + "/update";
  for (const std::string& dir : {firstPersonal, secondPersonal, copyFolder}) {
    ::mkdir(dir.c_str(), 0700);
  }
  const std::string copyFile = copyFolder + "/libreplyengine-en_US.so";
  std::error_code error;
  std::filesystem::copy_file(options.plugin, copyFile, error);
  if (error) {
    std::cerr << "FAIL: cannot copy " << options.plugin << ": " << error.message() << "\n";
    return 1;
  }

#ifdef HOST_HAS_SCHEMA
  checkHostSchema("before the plug-in");
#endif

  auto first = std::make_unique<PluginCopy>("the first copy", options.plugin, options.scope);
  if (!first->usable()) return 1;
  first->openEngine(options.dataDir, firstPersonal);
  useOnce(*first, "Ann", "yep");
  if (!options.keepFirst) first.reset();

  PluginCopy second("the second copy", copyFile, options.scope);
  if (!second.usable()) return 1;
  second.openEngine(options.dataDir, secondPersonal);
  useOnce(second, "Bob", "yeah");
  // Each copy learnt in its own folder.
  second.expect("Ann", kQuestion, kPlain, "(learnt by the first copy only)");

  if (options.keepFirst) {
    // Both work, in turn: the first keeps what it learnt and learns more.
    first->expect("Ann", kQuestion, Texts{"yep", "No", "Maybe"}, "after the second copy came");
    first->expect("Bob", kQuestion, kPlain, "(learnt by the second copy only)");
    useOnce(*first, "Cid", "yep");
    second.expect("Bob", kQuestion, Texts{"yeah", "No", "Maybe"}, "after the first was used again");
    first.reset();
    second.expect("Bob", kQuestion, Texts{"yeah", "No", "Maybe"}, "after the first was closed");
  }

#ifdef HOST_HAS_SCHEMA
  checkHostSchema("beside the plug-in");
#endif
  // The last copy stays loaded until the host exits. Closing it would unload the libraries that
  // came with it, RE2 and the platform's log library, whose process-lifetime state (never freed
  // by design) the leak checker would then report as lost.
  second.close(false);

  if (g_failures == 0) std::cout << "reply_second_copy_host: every check passed\n";
  return g_failures == 0 ? 0 : 1;
}

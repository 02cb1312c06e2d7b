// A messaging host with a SQLite database of its own, as most messaging apps have, that loads the
// smart-reply plug-in by file name beside it.
//
//   reply_sqlite_host PLUGIN DATA_DIR --scope local|global [--nm NM] [--sqlcipher-shell SHELL]
//                     [--load-before LIB]... [--load-after LIB]...
//
// Built twice from this file:
//   reply_sqlite_host       links the system SQLite (-lsqlite3) and opens its own database before
//                           it loads the plug-in;
//   reply_sqlite_host_late  (HOST_SQLITE_LOADED_LATE) loads the system SQLite with dlopen and
//                           RTLD_GLOBAL only after the plug-in has opened its engine, and checks
//                           that until then no SQLite or SQLCipher library is in the process.
// The plug-in is loaded with RTLD_LAZY and the given scope, so that a call it makes first after
// another library arrived would bind to that library if the plug-in left it open to that.
// --load-before / --load-after load further libraries (another SQLCipher) with RTLD_GLOBAL before
// loading the plug-in or after its engine opened.
//
// Then: the engine learns a wording of one sender with notify and offers it back to that sender
// only; the host's own database still reads, before and after the plug-in is unloaded; the
// personal database is owner-only, is not a plain SQLite file for the host's SQLite, and Debian's
// sqlcipher shell reads the learnt row with the pass phrase; `nm -D --defined-only` lists no SQLite
// or SQLCipher symbol of the plug-in. Each failed check prints a line; the exit status is 0 when
// every check passed, 1 otherwise, 2 on misuse.
#include <dlfcn.h>
#include <link.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host_checks.h"

namespace {

using host_checks::Api;
using host_checks::check;
using host_checks::CreateFunction;
using host_checks::DestroyFunction;
using host_checks::g_failures;
using host_checks::joined;
using host_checks::ScratchDir;

// The pass phrase the plug-in keys personal databases with when the host sets none.
const char kDefaultPassPhrase[] = "*Qd8Nb3Kz7Wm!p2Vrx#";

// A library loaded with dlopen; closed on every way out.
class Library {
 public:
  Library(const std::string& name, int flags) : handle_(dlopen(name.c_str(), flags)) {
    if (handle_ == nullptr) error_ = dlerror();
  }
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  void* symbol(const char* name) const { return dlsym(handle_, name); }

 private:
  void* handle_;
  std::string error_;
};

// The host's own SQLite: the few calls it makes, from the linked library or from one loaded late.
struct HostSqlite {
  decltype(&sqlite3_open_v2) open_v2 = nullptr;
  decltype(&sqlite3_exec) exec = nullptr;
  decltype(&sqlite3_close) close = nullptr;
  decltype(&sqlite3_errmsg) errmsg = nullptr;
  decltype(&sqlite3_free) free = nullptr;
  decltype(&sqlite3_libversion) libversion = nullptr;
};

#ifndef HOST_SQLITE_LOADED_LATE
// The library the program links.
HostSqlite linkedSqlite() {
  HostSqlite api;
  api.open_v2 = &sqlite3_open_v2;
  api.exec = &sqlite3_exec;
  api.close = &sqlite3_close;
  api.errmsg = &sqlite3_errmsg;
  api.free = &sqlite3_free;
  api.libversion = &sqlite3_libversion;
  return api;
}
#else
template <typename F>
void take(const Library& library, const char* name, F* out) {
  *out = reinterpret_cast<F>(library.symbol(name));
  check(*out != nullptr, std::string("the host's SQLite lacks ") + name);
}

HostSqlite loadedSqlite(const Library& library) {
  HostSqlite api;
  take(library, "sqlite3_open_v2", &api.open_v2);
  take(library, "sqlite3_exec", &api.exec);
  take(library, "sqlite3_close", &api.close);
  take(library, "sqlite3_errmsg", &api.errmsg);
  take(library, "sqlite3_free", &api.free);
  take(library, "sqlite3_libversion", &api.libversion);
  return api;
}
#endif

// One connection of the host's SQLite; closed on every way out.
class HostDatabase {
 public:
  HostDatabase(const HostSqlite& api, const std::string& path) : api_(api) {
    result_ = api_.open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  ~HostDatabase() { api_.close(db_); }
  HostDatabase(const HostDatabase&) = delete;
  HostDatabase& operator=(const HostDatabase&) = delete;

  bool opened() const { return result_ == SQLITE_OK; }

  // Runs `sql`; the first column of every row goes to `rows`. Returns SQLite's result code.
  int run(const std::string& sql, std::vector<std::string>* rows = nullptr) {
    char* error = nullptr;
    int result = api_.exec(db_, sql.c_str(), &HostDatabase::collect, rows, &error);
    if (error != nullptr) {
      message_ = error;
      api_.free(error);
    }
    return result;
  }
  const std::string& message() const { return message_; }

 private:
  static int collect(void* out, int columns, char** values, char** /*names*/) {
    auto* rows = static_cast<std::vector<std::string>*>(out);
    if (rows != nullptr && columns > 0) rows->push_back(values[0] ? values[0] : "NULL");
    return 0;
  }

  HostSqlite api_;
  sqlite3* db_ = nullptr;
  int result_ = SQLITE_ERROR;
  std::string message_;
};

// The host's message store: a table it fills and reads back at each step.
class MessageStore {
 public:
  MessageStore(const HostSqlite& api, const std::string& path) : api_(api), path_(path) {}

  void add(const std::string& body) {
    HostDatabase db(api_, path_);
    check(db.opened(), "the host opens its own database");
    check(db.run("CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, body TEXT);") ==
              SQLITE_OK,
          "the host creates its table: " + db.message());
    check(db.run("INSERT INTO messages(body) VALUES ('" + body + "');") == SQLITE_OK,
          "the host writes '" + body + "': " + db.message());
    expected_.push_back(body);
  }

  void expectReadable(const std::string& when) {
    HostDatabase db(api_, path_);
    std::vector<std::string> rows;
    check(db.opened() && db.run("SELECT body FROM messages ORDER BY id;", &rows) == SQLITE_OK,
          "the host reads its own database " + when + ": " + db.message());
    check(rows == expected_, "the host's rows " + when + ": " + joined(rows));
  }

 private:
  HostSqlite api_;
  std::string path_;
  std::vector<std::string> expected_;
};

#ifdef HOST_SQLITE_LOADED_LATE
// True when a library whose file name contains `name` is mapped in the process.
bool libraryMapped(const char* name) {
  struct Search {
    const char* name;
    bool found;
  } search{name, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, s->name) != nullptr) {
          s->found = true;
        }
        return 0;
      },
      &search);
  return search.found;
}
#endif

// Standard output of a shell command, or nothing when it cannot run.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  check(pclose(pipe) == 0, "the command ran: " + command);
  return out;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void checkExports(const std::string& nm, const std::string& plugin) {
  std::istringstream lines(commandOutput(quoted(nm) + " -D --defined-only " + quoted(plugin)));
  bool sawCreate = false;
  std::string line;
  while (std::getline(lines, line)) {
    const std::string name = line.substr(line.find_last_of(' ') + 1);
    if (name == "create") sawCreate = true;
    // Type information (_ZTI, _ZTS) describes a type and binds no call. A clang build with
    // UndefinedBehaviorSanitizer exports it for the function types it checks calls against, the
    // plug-in's statement stepper's among them, whose name mentions sqlite3_stmt.
    if (name.rfind("_ZTI", 0) == 0 || name.rfind("_ZTS", 0) == 0) continue;
    check(lower(name).find("sqlite") == std::string::npos &&
              lower(name).find("sqlcipher") == std::string::npos,
          "the plug-in exports " + name);
  }
  check(sawCreate, "nm lists the plug-in's exports (create among them)");
}

void checkPersonalFile(const HostSqlite& sqlite, const std::string& path,
                       const std::string& shell) {
  struct stat info;
  check(::stat(path.c_str(), &info) == 0, "the personal database exists: " + path);
  check((info.st_mode & 0777) == 0600, "the personal database is owner-only");

  {
    HostDatabase plain(sqlite, path);
    const int result = plain.run("SELECT count(*) FROM sqlite_master;");
    check(result == SQLITE_NOTADB,
          "the host's SQLite cannot read the personal database (result " +
              std::to_string(result) + ")");
  }

  if (shell.empty()) return;
  ScratchDir scratch("reply-sqlite-host");
  const std::string commands = scratch.path() + "/commands.sql";
  {
    std::ofstream out(commands);
    out << "PRAGMA key='" << kDefaultPassPhrase << "';\n"
        << "SELECT sender, PerRule, NorRule, count FROM prc;\n";
  }
  const std::string rows =
      commandOutput(quoted(shell) + " -batch " + quoted(path) + " < " + quoted(commands));
  check(rows.find("Ann|/yep/|yes|1") != std::string::npos,
        "the sqlcipher shell reads the learnt row with the pass phrase: " + rows);
}

struct Options {
  std::string plugin;
  std::string dataDir;
  int scope = -1;
  std::string nm;
  std::string sqlcipherShell;
  std::vector<std::string> loadBefore;
  std::vector<std::string> loadAfter;
};

bool parse(int argc, char** argv, Options* options) {
  if (argc < 3) return false;
  options->plugin = argv[1];
  options->dataDir = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--scope" && (value == "local" || value == "global")) {
      options->scope = value == "local" ? RTLD_LOCAL : RTLD_GLOBAL;
    } else if (name == "--nm") {
      options->nm = value;
    } else if (name == "--sqlcipher-shell") {
      options->sqlcipherShell = value;
    } else if (name == "--load-before") {
      options->loadBefore.push_back(value);
    } else if (name == "--load-after") {
      options->loadAfter.push_back(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options->scope != -1;
}

std::vector<std::string> suggestions(const Api& api, const std::string& sender,
                                     const std::string& message) {
  std::vector<std::string> replies;
  api.findReply("", sender, message, replies);
  return replies;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, &options)) {
    std::cerr << "usage: reply_sqlite_host PLUGIN DATA_DIR --scope local|global [--nm NM] "
                 "[--sqlcipher-shell SHELL] [--load-before LIB]... [--load-after LIB]...\n";
    return 2;
  }
  // The plug-in's default pass phrase, whatever the environment says.
  unsetenv("NEROVA_PERSONAL_DB_KEY");
  ScratchDir work("reply-sqlite-host");
  const std::string personalDir = work.path() + "/personal/";
  ::mkdir(personalDir.c_str(), 0700);

#ifndef HOST_SQLITE_LOADED_LATE
  HostSqlite sqlite = linkedSqlite();
  MessageStore store(sqlite, work.path() + "/host.db");
  store.add("before the plug-in");
  store.expectReadable("before the plug-in");
#endif

  std::vector<std::unique_ptr<Library>> others;
  for (const auto& name : options.loadBefore) {
    others.push_back(std::make_unique<Library>(name, RTLD_NOW | RTLD_GLOBAL));
    check(others.back()->loaded(), "loading " + name + ": " + others.back()->error());
  }

  {
    Library plugin(options.plugin, RTLD_LAZY | options.scope);
    if (!plugin.loaded()) {
      std::cerr << "FAIL: cannot load " << options.plugin << ": " << plugin.error() << "\n";
      return 1;
    }
    auto create = reinterpret_cast<CreateFunction>(plugin.symbol("create"));
    auto destroy = reinterpret_cast<DestroyFunction>(plugin.symbol("destroy"));
    if (create == nullptr || destroy == nullptr) {
      std::cerr << "FAIL: the plug-in lacks create or destroy\n";
      return 1;
    }
    std::unique_ptr<Api, DestroyFunction> api(create(), destroy);
    check(api->openEngine(options.dataDir, personalDir) == 1, "the engine opens");

#ifdef HOST_SQLITE_LOADED_LATE
    // The plug-in's SQLite is inside it: no library of SQLite or SQLCipher came with it.
    check(!libraryMapped("libsqlite3") && !libraryMapped("libsqlcipher"),
          "no SQLite or SQLCipher library is loaded with the plug-in");
    Library hostLibrary("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
    check(hostLibrary.loaded(), "loading the host's SQLite: " + hostLibrary.error());
    if (!hostLibrary.loaded()) return 1;
    const int failuresBefore = g_failures;
    HostSqlite sqlite = loadedSqlite(hostLibrary);
    if (g_failures > failuresBefore) return 1;
    MessageStore store(sqlite, work.path() + "/host.db");
    store.add("before the plug-in");
    store.expectReadable("beside the loaded plug-in");
#endif
    for (const auto& name : options.loadAfter) {
      others.push_back(std::make_unique<Library>(name, RTLD_NOW | RTLD_GLOBAL));
      check(others.back()->loaded(), "loading " + name + ": " + others.back()->error());
    }

    const std::string question = "Are you free tonight?";
    const std::vector<std::string> plain{"Yes", "No", "Maybe"};
    check(suggestions(*api, "Ann", question) == plain,
          "plain suggestions before learning: " + joined(suggestions(*api, "Ann", question)));
    api->notify("", "Ann", question, "yep", true);
    const std::vector<std::string> learnt{"yep", "No", "Maybe"};
    check(suggestions(*api, "Ann", question) == learnt,
          "Ann gets the learnt wording: " + joined(suggestions(*api, "Ann", question)));
    check(suggestions(*api, "Bob", question) == plain,
          "Bob keeps the plain wording: " + joined(suggestions(*api, "Bob", question)));

    store.add("beside the plug-in");
    store.expectReadable("after the plug-in learnt");
    check(api->closeEngine() == 1, "the engine closes");
    api.reset();

    checkPersonalFile(sqlite, personalDir + "personal_en_US.db", options.sqlcipherShell);
#ifdef HOST_SQLITE_LOADED_LATE
    // The library loaded late goes with this scope: its last reads happen here.
    store.expectReadable("with the plug-in closed");
  }
#else
  }
  store.expectReadable("after the plug-in was unloaded");
#endif

  if (!options.nm.empty()) checkExports(options.nm, options.plugin);
  if (g_failures == 0) std::cout << "reply_sqlite_host: every check passed\n";
  return g_failures == 0 ? 0 : 1;
}

// Loads the plug-in the way a messaging host does (dlopen by file name, `create` and `destroy`)
// on the sample data directory. The context analyzer's clock is the C library's time(): this
// program defines its own, exported, so the plug-in reads the instant a test sets.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/SmartReplyAPIWrapper.h"
#include "dlog_testing.h"

// The engine logger's level (utilities' LumivexLog.h), declared here so that the level setter
// found with dlsym is called through a pointer of its own type.
namespace Lumivex {
enum LogType : int;
}  // namespace Lumivex

namespace {

std::atomic<long long> g_fakeNow{0};

}  // namespace

extern "C" time_t time(time_t* out) {
  time_t now = static_cast<time_t>(g_fakeNow.load());
  if (now == 0) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    now = ts.tv_sec;
  }
  if (out != nullptr) *out = now;
  return now;
}

namespace {

// A fresh directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/reply-plugin-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

using Api = Lumivex::SmartReplyAPIWrapper;
typedef Api* (*CreateFunction)();
typedef void (*DestroyFunction)(Api*);

std::time_t utc(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}

class PluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
    handle_ = dlopen(REPLY_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle_) << dlerror();
    create_ = reinterpret_cast<CreateFunction>(dlsym(handle_, "create"));
    destroy_ = reinterpret_cast<DestroyFunction>(dlsym(handle_, "destroy"));
  }
  static void TearDownTestSuite() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(nullptr, create_);
    ASSERT_NE(nullptr, destroy_);
    // A weekday in early December: no holiday.
    at(2026, 12, 8, 12, 0);
  }
  void TearDown() override { g_fakeNow = 0; }

  static void at(int year, int month, int day, int hour, int minute) {
    g_fakeNow = utc(year, month, day, hour, minute);
  }

  std::unique_ptr<Api, DestroyFunction> open(const std::string& personalDir = "") {
    std::unique_ptr<Api, DestroyFunction> api(create_(), destroy_);
    EXPECT_EQ("en_US", api->getLanguage());
    EXPECT_EQ(1, api->openEngine(REPLY_SAMPLE_DATA_DIR, personalDir));
    return api;
  }

  static std::vector<std::string> find(Api& api, const std::string& sender,
                                       const std::string& message) {
    std::vector<std::string> replies;
    int result = api.findReply("", sender, message, replies);
    EXPECT_EQ(replies.empty() ? 0 : 1, result) << message;
    return replies;
  }

  static void* handle_;
  static CreateFunction create_;
  static DestroyFunction destroy_;
};

void* PluginTest::handle_ = nullptr;
CreateFunction PluginTest::create_ = nullptr;
DestroyFunction PluginTest::destroy_ = nullptr;

typedef std::vector<std::string> Texts;

TEST_F(PluginTest, GreetingsFollowTheTimeOfDayAndTheDate) {
  auto api = open();
  struct Case {
    int month, day, hour, minute;
    Texts replies;
  };
  const Case cases[] = {
      {12, 8, 8, 30, {"Good morning!", "Hi!", "How are you?"}},
      {12, 8, 14, 0, {"Good afternoon!", "Hi!", "How are you?"}},
      {12, 8, 19, 0, {"Good evening!", "Hi!", "How are you?"}},
      {12, 8, 23, 15, {"Hi!", "How are you?"}},  // no time band at 23:00
      {12, 24, 10, 0, {"Merry Christmas!", "Hi!", "How are you?"}},
      {12, 31, 18, 0, {"Happy New Year!", "Good evening!", "Hi!", "How are you?"}},
  };
  for (const auto& c : cases) {
    at(2026, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(c.replies, find(*api, "Ann", "Hello there")) << c.month << "-" << c.day << " "
                                                           << c.hour << ":" << c.minute;
  }
}

TEST_F(PluginTest, MessagesOfEachKind) {
  auto api = open();
  const std::pair<const char*, Texts> cases[] = {
      {"Thanks a lot!", {"You're welcome!", "No problem.", "Anytime."}},
      {"Are you free tonight?", {"Yes", "No", "Maybe"}},
      {"Do you like tea or coffee?", {"tea", "coffee"}},
      // "Select a time" and the list with a "%" never reach the host.
      {"What time works for you?", {"Any time works for me.", "I'll let you know later."}},
      {"The report is attached", {"OK", "Sure", "Got it"}},
      {"", {"OK", "Sure", "Got it"}},
      {"\xFF\xFE\xFD", {"OK", "Sure", "Got it"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, find(*api, "Ann", c.first)) << c.first;
}

TEST_F(PluginTest, TenAtMostWithoutDuplicatesAfterTheHostsEntries) {
  auto api = open();
  Texts replies = find(*api, "Ann", "Shall we meet at 5 tomorrow?");
  EXPECT_EQ((Texts{"Sounds good!", "OK, see you then.", "Sorry, I can't make it.", "Great idea!",
                   "Where?", "What time?", "Let me check.", "Perfect.", "Can we do it later?",
                   "I'd love to."}),
            replies);

  // The host's own entries stay first; the engine's ten follow them.
  Texts mine{"Where?", "mine"};
  EXPECT_EQ(1, api->findReply("", "Ann", "Shall we meet at 5 tomorrow?", mine));
  ASSERT_EQ(12u, mine.size());
  EXPECT_EQ("Where?", mine[0]);
  EXPECT_EQ("mine", mine[1]);
  EXPECT_TRUE(std::equal(replies.begin(), replies.end(), mine.begin() + 2));
}

TEST_F(PluginTest, LifecycleAndUnloadedEngine) {
  std::unique_ptr<Api, DestroyFunction> api(create_(), destroy_);
  dlog_testing::Clear();
  Texts replies{"kept"};
  EXPECT_EQ(0, api->findReply("", "Ann", "Hi", replies));
  EXPECT_EQ(Texts{"kept"}, replies);
  EXPECT_EQ(0, api->notify("", "Ann", "Hi", "Hello", false));
  EXPECT_TRUE(dlog_testing::Contains("Unloaded Engine\n"));
  EXPECT_EQ(0, api->closeEngine());

  EXPECT_EQ(1, api->openEngine(REPLY_SAMPLE_DATA_DIR, ""));
  EXPECT_EQ(1, api->openEngine(REPLY_SAMPLE_DATA_DIR, ""));  // a new engine replaces the first
  EXPECT_FALSE(find(*api, "Ann", "Hi").empty());
  EXPECT_EQ(1, api->closeEngine());
  EXPECT_EQ(0, api->findReply("", "Ann", "Hi", replies));

  // A data directory without rules: the engine stays registered but finds nothing.
  ScratchDir empty;
  EXPECT_EQ(0, api->openEngine(empty.path(), ""));
  EXPECT_TRUE(dlog_testing::Contains("Failed to init MessageAnalyzer\n"));
  replies.clear();
  EXPECT_EQ(0, api->findReply("", "Ann", "Hi", replies));
  EXPECT_TRUE(replies.empty());

  // Two objects are independent; destroying null does nothing.
  std::unique_ptr<Api, DestroyFunction> other(create_(), destroy_);
  EXPECT_EQ(0, other->findReply("", "Ann", "Hi", replies));
  destroy_(nullptr);
}

TEST_F(PluginTest, EveryNewObjectResetsTheLogLevelToErrors) {
  // The engine logger's level setter, exported by the plug-in like all of its functions.
  typedef void (*SetLogLevel)(Lumivex::LogType);
  auto setLogLevel = reinterpret_cast<SetLogLevel>(
      dlsym(handle_, "_ZN7Lumivex11setLogLevelENS_7LogTypeE"));
  ASSERT_NE(nullptr, setLogLevel);
  auto api = open();
  setLogLevel(static_cast<Lumivex::LogType>(0));  // LogDebug
  dlog_testing::Clear();
  find(*api, "Ann", "Hi");
  EXPECT_TRUE(dlog_testing::Contains("Find Reply for Hi from Ann\n"));

  std::unique_ptr<Api, DestroyFunction> other(create_(), destroy_);
  dlog_testing::Clear();
  find(*api, "Ann", "Hi");
  EXPECT_FALSE(dlog_testing::Contains("Find Reply for"));
}

TEST_F(PluginTest, PersonalDirectoryIsGluedToTheDatabaseName) {
  ScratchDir personal;
  ::mkdir((personal.path() + "/inner").c_str(), 0700);
  auto api = open(personal.path() + "/inner");  // no final slash
  struct stat info;
  EXPECT_EQ(0, ::stat((personal.path() + "/innerpersonal_en_US.db").c_str(), &info));
  EXPECT_NE(0, ::stat((personal.path() + "/inner/personal_en_US.db").c_str(), &info));
}

TEST_F(PluginTest, LearnsTheWordingOfOneSender) {
  ScratchDir personal;
  auto api = open(personal.path() + "/");
  const Texts plain{"Yes", "No", "Maybe"};
  EXPECT_EQ(plain, find(*api, "Ann", "Are you free tonight?"));

  EXPECT_EQ(0, api->notify("", "Ann", "Are you free tonight?", "yep", true));
  EXPECT_EQ((Texts{"yep", "No", "Maybe"}), find(*api, "Ann", "Are you free tonight?"));
  EXPECT_EQ(plain, find(*api, "Bob", "Are you free tonight?"));
  // A correspondent without identity learns nothing.
  EXPECT_EQ(0, api->notify("", "anonymous", "Are you free tonight?", "nope", true));
  EXPECT_EQ(plain, find(*api, "anonymous", "Are you free tonight?"));

  // The learnt wording survives a new engine on the same personal directory.
  struct stat info;
  EXPECT_EQ(0, ::stat((personal.path() + "/personal_en_US.db").c_str(), &info));
  auto again = open(personal.path() + "/");
  EXPECT_EQ((Texts{"yep", "No", "Maybe"}), find(*again, "Ann", "Are you free tonight?"));
}

// The personal file's name holds a link to a database that is gone (storage moved, then wiped):
// the engine works without learning, reports the database's failures, and creates no file,
// neither at the link's end nor beside the link.
TEST_F(PluginTest, LinkToAMissingPersonalFileLearnsNothingAndCreatesNothing) {
  const mode_t previousMask = ::umask(022);
  ScratchDir work;
  const std::string personal = work.path() + "/personal";
  const std::string moved = work.path() + "/moved";
  ASSERT_EQ(0, ::mkdir(personal.c_str(), 0700));
  ASSERT_EQ(0, ::mkdir(moved.c_str(), 0700));
  ASSERT_EQ(0, ::symlink("../moved/personal_en_US.db", (personal + "/personal_en_US.db").c_str()));

  dlog_testing::Clear();
  ::testing::internal::CaptureStdout();
  {
    auto api = open(personal + "/");
    EXPECT_EQ(0, api->notify("", "Ann", "Are you free tonight?", "yep", true));
    EXPECT_EQ((Texts{"Yes", "No", "Maybe"}), find(*api, "Ann", "Are you free tonight?"));
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ::umask(previousMask);
  EXPECT_NE(std::string::npos, printed.find("insertRow unable to open database file\n")) << printed;
  EXPECT_TRUE(dlog_testing::Contains("Failed to open database: unable to open database file\n"));

  const auto names = [](const std::string& folder) {
    Texts out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      out.push_back(entry.path().filename().string());
    }
    return out;
  };
  EXPECT_EQ(Texts{"personal_en_US.db"}, names(personal));
  EXPECT_EQ(Texts{}, names(moved));
}

}  // namespace

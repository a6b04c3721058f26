// Whole-file writes: a file is replaced whole, with the permission bits
// asked for, or left exactly as it was when the new contents cannot be
// written (a full disk, a file size limit).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "support/files.h"

using namespace rtl;

namespace {

class WholeFileWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tess-writes-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string Native(const char* name) const { return (root_ / name).string(); }
  WideString Path(const char* name) const { return FromNativePath(Native(name)); }
  static std::string Bytes(const std::string& native) { return support::FileBytes(native); }
  static unsigned Mode(const std::string& native) {
    struct stat st;
    EXPECT_EQ(::stat(native.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  // Names in the folder besides the ones the test made.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path root_;
};

TEST_F(WholeFileWrites, TheFileIsReplacedWithTheModeAskedFor) {
  const mode_t mask = ::umask(022);
  struct Case {
    const char* what;
    int before;  // -1: no file; else the old file's mode
    int mode;    // passed to WriteFileBytes
    unsigned after;
  };
  const Case cases[] = {
      {"a new file gets the usual mode", -1, -1, 0644},
      {"an existing file keeps its mode", 0640, -1, 0640},
      {"a new private file", -1, 0600, 0600},
      {"an open file becomes private", 0644, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Native("a.ini");
    std::filesystem::remove(file);
    if (c.before >= 0) {
      std::ofstream(file, std::ios::binary) << "old contents, longer than the new ones";
      ::chmod(file.c_str(), mode_t(c.before));
    }
    WriteFileBytes(Path("a.ini"), "new", c.mode);
    EXPECT_EQ(Bytes(file), "new");
    EXPECT_EQ(Mode(file), c.after);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});  // nothing left beside it
  }
  ::umask(mask);

  // A link is followed: the file it names gets the contents, the link stays.
  std::ofstream(Native("target.txt"), std::ios::binary) << "old";
  std::filesystem::create_symlink(Native("target.txt"), Native("link.txt"));
  WriteFileBytes(Path("link.txt"), "through the link");
  EXPECT_TRUE(std::filesystem::is_symlink(Native("link.txt")));
  EXPECT_EQ(Bytes(Native("target.txt")), "through the link");

  // Where the file cannot be made at all.
  std::filesystem::create_directories(root_ / "folder.txt");
  EXPECT_THROW(WriteFileBytes(Path("folder.txt"), "x"), EFCreateError);
  EXPECT_THROW(WriteFileBytes(Path("missing/x.txt"), "x"), EFCreateError);
}

TEST_F(WholeFileWrites, AWriteThatCannotFinishRaisesAndLeavesTheOldFile) {
  const std::string file = Native("CGsetting.ini");
  std::ofstream(file, std::ios::binary) << "remembered account\r\n";
  // A file may grow to 100 bytes here, as on a disk that is nearly full.
  auto* old = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  struct Case {
    const char* what;
    size_t size;
  };
  // Below the size of a stream buffer too, where a write only fails when
  // the file is closed.
  for (const Case& c : {Case{"a short text", 500}, Case{"a long text", 100000}}) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(WriteFileBytes(Path("CGsetting.ini"), std::string(c.size, 'x')), EWriteError);
    EXPECT_THROW(WriteFileBytes(Path("new.ini"), std::string(c.size, 'x')), EWriteError);
  }
  WriteFileBytes(Path("small.ini"), "fits");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old);
  EXPECT_EQ(Bytes(file), "remembered account\r\n");
  EXPECT_EQ(Bytes(Native("small.ini")), "fits");
  EXPECT_EQ(Names(), (std::vector<std::string>{"CGsetting.ini", "small.ini"}));
}

}  // namespace

namespace {

// A writer killed between its temporary and the rename leaves the temporary;
// the next write of the same file removes it, and only the temporaries of
// writers that are gone.
TEST_F(WholeFileWrites, TheNextWriteRemovesTheTemporariesOfKilledWriters) {
  WriteFileBytes(Path("a.srt"), "old");
  // A real writer, killed while its temporary is still being written.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    try {
      WriteFileBytes(Path("a.srt"), std::string(size_t(256) << 20, 'x'));
    } catch (...) {
    }
    ::_exit(0);
  }
  // The writer's temporary: ".a.srt.tmp-<its pid>-<its serial>".
  const std::string tempStart = ".a.srt.tmp-" + std::to_string(writer) + "-";
  std::string killedTemp;
  for (int i = 0; i < 5000 && killedTemp.empty(); ++i) {
    for (const std::string& name : Names())
      if (name.rfind(tempStart, 0) == 0) killedTemp = name;
    if (killedTemp.empty()) ::usleep(1000);
  }
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ASSERT_FALSE(killedTemp.empty()) << "the writer was killed before its temporary existed";

  // A writer that is still running keeps its temporary, and so do the
  // temporaries of other files and names that only look alike.
  const pid_t alive = ::fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::vector<std::string> kept = {".a.srt.tmp-" + std::to_string(alive) + "-3", ".b.srt.tmp-" + std::to_string(writer) + "-0",
                                         ".a.srt.tmp-x-1", ".a.srt.tmp-" + std::to_string(writer)};
  for (const auto& name : kept) std::ofstream(root_ / name) << "x";

  WriteFileBytes(Path("a.srt"), "new");
  EXPECT_FALSE(std::filesystem::exists(root_ / killedTemp));
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(root_ / name)) << name;
  EXPECT_EQ(Bytes(Native("a.srt")), "new");
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
}

}  // namespace

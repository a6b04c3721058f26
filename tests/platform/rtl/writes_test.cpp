// Whole-file writes: a file is replaced whole, with the permission bits
// asked for, or left exactly as it was when the new contents cannot be
// written (a full disk, a file size limit).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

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
  static std::string Bytes(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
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

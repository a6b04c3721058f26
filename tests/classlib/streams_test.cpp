/*
 * Tests the stream classes: memory, string, file and descriptor streams, and the adapter that
 * exposes a stream through IStream. Each file-based test makes its own temporary folder through
 * TempDir, whose destructor removes it, and builds wide file names inside it. The cases check
 * position and size bookkeeping, short reads against reads that must complete, copying, error
 * messages, the sharing rules between file streams of one process, and who owns the wrapped stream
 * or descriptor.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "classlib/Classes.h"
#include "platform/rtl/files.h"

namespace {

// A fresh folder per test under the system's temporary folder.
class TempDir {
 public:
  // mkdtemp fills in the XXXXXX and creates the folder; path_ then holds the final name.
  TempDir() {
    char tmpl[] = "/tmp/classlib_streams_XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  WideString File(const char* name) const { return Utf8ToWide(path_ + "/" + name); }

 private:
  std::string path_;
};

}  // namespace

TEST(Streams, MemoryStreamReadWriteSeekAndSize) {
  TMemoryStream m;
  m.WriteBuffer("hello world", 11);
  EXPECT_EQ(m.Size(), 11);
  EXPECT_EQ(m.Position(), 11);
  m.SetPosition(6);
  char buf[16] = {};
  // Read returns how many bytes it got, here 11 - 6 = 5, and buf stays zero after them so it
  // compares as a C string.
  EXPECT_EQ(m.Read(buf, 10), 5);  // only what is there
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(m.Read(buf, 1), 0);

  // Writing past the end fills the gap with zeros.
  m.Seek(2, soEnd);
  m.WriteBuffer("!", 1);
  // Size 14 is 13 plus the 1 byte written, with bytes 11 and 12 left as zeros.
  EXPECT_EQ(m.Size(), 14);
  EXPECT_EQ(m.Bytes(), std::string("hello world\0\0!", 14));

  m.SetSize(5);
  // Shrinking below the position moves the position back to the new size.
  EXPECT_EQ(m.Position(), 5);
  EXPECT_EQ(m.Bytes(), "hello");
  m.SetPosition(0);
  try {
    // ReadBuffer needs all 6 bytes and only 5 exist, so it throws EReadError instead of returning
    // a short count.
    m.ReadBuffer(buf, 6);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  // Clear releases the buffer, so Memory is null rather than pointing at empty storage.
  EXPECT_EQ(m.Memory(), nullptr);
}

TEST(Streams, CopyFromWholeOrPart) {
  TStringStream src("0123456789");
  TMemoryStream dst;
  src.SetPosition(7);
  EXPECT_EQ(dst.CopyFrom(&src, 0), 10);  // 0: the whole source from its start
  EXPECT_EQ(dst.Bytes(), "0123456789");
  src.SetPosition(2);
  TMemoryStream part;
  // A nonzero count copies that many bytes from the current position, 2, giving '234'.
  part.CopyFrom(&src, 3);
  EXPECT_EQ(part.Bytes(), "234");
  src.SetPosition(8);
  // From position 8 only 2 of the 5 bytes asked for remain, so CopyFrom throws EReadError.
  EXPECT_THROW(part.CopyFrom(&src, 5), EReadError);
}

TEST(Streams, StringStreamDataString) {
  TStringStream s("abc");
  s.Seek(0, soEnd);
  s.WriteString("def");
  EXPECT_EQ(s.DataString(), "abcdef");
  s.SetPosition(1);
  // ReadString returns at most what is left: 3 bytes from position 1, then the remaining 2.
  EXPECT_EQ(s.ReadString(3), "bcd");
  EXPECT_EQ(s.ReadString(10), "ef");
}

TEST(Streams, FileStreamCreateOpenAndErrors) {
  TempDir dir;
  WideString name = dir.File("data.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("abcdef", 6);
    EXPECT_EQ(f.Size(), 6);
  }
  {
    TFileStream f(name, fmOpenReadWrite);
    f.Seek(2, soBeginning);
    f.WriteBuffer("XY", 2);
    // SetSize trims 'abXYef' to its first 5 bytes, dropping the final 'f'.
    f.SetSize(5);
  }
  EXPECT_EQ(rtl::ReadFileBytes(name), "abXYe");
  {
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.Write("z", 1), 0);  // opened for reading only
  }

  WideString missing = dir.File("missing.bin");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // The message quotes the expanded full path rather than the name as given, followed by the
    // system's text.
    EXPECT_EQ(e.MessageW(), u"Cannot open file \"" + rtl::ExpandFileName(missing) +
                                u"\". The system cannot find the file specified.");
  }
  try {
    TFileStream f(dir.File("no/such/dir.bin"), fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file \""), std::string::npos);
  }
}

TEST(Streams, FileSharingBetweenStreamsOfThisProcess) {
  TempDir dir;
  WideString name = dir.File("shared.txt");
  rtl::WriteFileBytes(name, "x");
  struct Case {
    uint16_t first, second;
    bool allowed;
  };
  const Case cases[] = {
      {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
      {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
      {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
      {fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
      // A second opener that denies writing cannot join a writer.
      {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},
      // A file being created is the creator's alone.
      {fmCreate, fmOpenRead | fmShareDenyNone, false},
  };
  for (const auto& c : cases) {
    // The first stream is on the heap so it can be closed mid-iteration, while the second is tried
    // in an inner scope.
    auto* first = new TFileStream(name, c.first);
    bool opened = true;
    try {
      TFileStream second(name, c.second);
    } catch (const EFOpenError& e) {
      opened = false;
      EXPECT_NE(std::string(e.what()).find("being used by another process"), std::string::npos);
    }
    // The modes are printed in hex on failure because they are bit combinations.
    EXPECT_EQ(opened, c.allowed) << std::hex << c.first << " then " << c.second;
    delete first;
    // Once the first is closed, anything may open the file again.
    EXPECT_NO_THROW(TFileStream(name, c.second));
  }
}

TEST(Streams, HandleStreamOverADescriptor) {
  TempDir dir;
  std::string path = WideToUtf8(dir.File("h.bin"));
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  {
    // The stream uses the descriptor's own position; writing leaves it at 5, so it is set to 1
    // before reading.
    THandleStream h(fd);
    h.WriteBuffer("12345", 5);
    h.SetPosition(1);
    char b[3];
    h.ReadBuffer(b, 3);
    EXPECT_EQ(std::string(b, 3), "234");
    EXPECT_EQ(h.Size(), 5);
  }
  // The stream does not own the descriptor.
  EXPECT_EQ(::close(fd), 0);
}

TEST(Streams, AdapterPresentsAStreamAsIStream) {
  auto* data = new TStringStream("0123456789");
  // soOwned hands the string stream to the adapter, so the test never deletes 'data' itself.
  IPtr<IStream> s = Supports<IStream>(new TStreamAdapter(data, soOwned));
  ASSERT_TRUE(s);
  char buf[8] = {};
  ULONG n = 0;
  EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  uint64_t pos = 0;
  // Seeking -2 from the end of 10 bytes gives 8, so the next read of 8 gets only the last 2.
  EXPECT_EQ(s->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos, 8u);
  EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
  EXPECT_EQ(n, 2u);
  // Origin 7 is none of the seek origins and is refused with STG_E_INVALIDFUNCTION.
  EXPECT_EQ(s->Seek(0, 7, &pos), STG_E_INVALIDFUNCTION);
  STATSTG st;
  EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize, 10u);
  EXPECT_EQ(st.type, STGTY_STREAM);
  // A null buffer is reported as STG_E_INVALIDPOINTER.
  EXPECT_EQ(s->Read(nullptr, 1, &n), STG_E_INVALIDPOINTER);

  // CopyTo another adapter.
  auto* target = new TMemoryStream;
  IPtr<IStream> t = Supports<IStream>(new TStreamAdapter(target, soReference));
  s->Seek(3, STREAM_SEEK_SET, nullptr);
  uint64_t r = 0, w = 0;
  // CopyTo asks for 100 bytes but only 7 remain from position 3, so both counts report 7.
  EXPECT_EQ(s->CopyTo(t.Get(), 100, &r, &w), S_OK);
  EXPECT_EQ(r, 7u);
  EXPECT_EQ(w, 7u);
  EXPECT_EQ(target->Bytes(), "3456789");
  t = nullptr;       // soReference: the memory stream stays
  EXPECT_EQ(target->Size(), 7);
  delete target;
  // Supports also finds the sequential base interface.
  EXPECT_TRUE(Supports<ISequentialStream>(s.Get()));
}

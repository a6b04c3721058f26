/*
 * Creates the media fixtures the tests share, running the ffmpeg command-line tool through the
 * shell. Files() builds them once per process under call_once: it either reuses a shared folder
 * beside the executable that already holds a "complete" marker, or builds every file into a
 * private mkdtemp folder, writes the marker and renames that folder onto the shared name. When
 * several processes race, only one rename takes the name; a loser deletes its own folder and reads
 * the winner's files. ScratchDir() makes a separate per-process folder, which the static g_scratch
 * deletes when the process ends.
 */
#include "platform/rtl/files.h"
#include "platform/media/media_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace media_test {

WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }

// Succeeds only when the shell reports exit status 0; -nostdin keeps ffmpeg from waiting on input,
// and -y lets it overwrite.
static bool Ffmpeg(const std::string& args) {
  std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args;
  return std::system(cmd.c_str()) == 0;
}

// Keeps the leading fraction of the bytes: 1,000 bytes at 0.6 writes the first 600.
static void Truncate(const std::string& from, const std::string& to, double fraction) {
  std::ifstream in(from, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary);
  out.write(data.data(), std::streamsize(double(data.size()) * fraction));
}

namespace {
// A folder that goes when the process ends.
struct TempDir {
  std::string dir;
  ~TempDir() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// The names of the files in dir.
bool SetNames(const std::string& dir, MediaFiles& f) {
  f.dir = dir;
  f.avMp4 = dir + "/av.mp4";
  f.avAvi = dir + "/av.avi";
  f.videoOnly = dir + "/video.mp4";
  f.audioOnly = dir + "/audio.m4a";
  f.chineseName = dir + "/中文视频 第1课.mp4";
  f.truncated = dir + "/truncated.mp4";
  f.truncatedPlayable = dir + "/truncated_start_index.mp4";
  f.textAsMp4 = dir + "/notes.mp4";
  f.missing = dir + "/no such file.mp4";
  return true;
}

// Makes every file into dir; false when ffmpeg fails.
bool MakeFiles(const std::string& dir, MediaFiles& f) {
  SetNames(dir, f);
  // Red for one second, then blue for one second, at 25 fps: 50 frames, so a key-frame interval of
  // -g 100 leaves a single key frame.
  const std::string video =
      "-f lavfi -i \"color=c=red:s=160x120:r=25:d=1[a];color=c=blue:s=160x120:r=25:d=1[b];"
      "[a][b]concat=n=2:v=1:a=0\" ";
  const std::string audio = "-f lavfi -i \"sine=frequency=440:sample_rate=22050:duration=2\" ";
  const std::string tailIndex = dir + "/tail_index.mp4";
  // The && chain stops at the first failing command. +faststart puts the av.mp4 index at the
  // start, and tail_index.mp4, made without it, keeps its index at the end; the single quotes let
  // the shell pass paths that contain spaces.
  bool ok = Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a aac -b:a 32k -movflags +faststart -shortest '" + f.avMp4 + "'") &&
            Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a pcm_s16le -shortest '" + f.avAvi + "'") &&
            Ffmpeg(video + "-c:v mpeg4 -g 100 '" + f.videoOnly + "'") &&
            Ffmpeg(audio + "-c:a aac -b:a 32k '" + f.audioOnly + "'") &&
            Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a aac -b:a 32k -shortest '" + tailIndex + "'");
  if (!ok) return false;
  std::error_code ec;
  // u8path reads the UTF-8 bytes, so the Chinese name reaches the file system intact.
  fs::copy_file(fs::u8path(f.avMp4), fs::u8path(f.chineseName), ec);
  if (ec) return false;
  // Half of tail_index.mp4 loses its index, while 60 % of the faststart av.mp4 keeps it.
  Truncate(tailIndex, f.truncated, 0.5);
  Truncate(f.avMp4, f.truncatedPlayable, 0.6);
  std::ofstream(f.textAsMp4) << "These are only notes, no video at all.\n";
  return true;
}

// A static object, so its destructor deletes the scratch folder when the process exits.
TempDir g_scratch;
}  // namespace

const std::string& ScratchDir() {
  static std::once_flag once;
  std::call_once(once, [] {
    char tmpl[] = "/tmp/tess_media_scratch_XXXXXX";
    // If mkdtemp fails, dir stays empty and the destructor deletes nothing.
    if (const char* d = mkdtemp(tmpl)) g_scratch.dir = d;
  });
  return g_scratch.dir;
}

const MediaFiles& Files() {
  static MediaFiles files;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    // Made once for all test processes: into a private folder first, which
    // then takes the shared name in one step (a process that loses the race
    // uses the winner's files).
    // Beside the test programs, wherever they are started from.
    const fs::path shared = fs::path(rtl::WideToUtf8(rtl::ExeDir())) / "media_fixtures_v1";
    MediaFiles f;
    // The marker is written only after every file has been made, so a folder that has one is
    // finished.
    if (fs::exists(shared / "complete")) {
      ok = SetNames(shared.string(), f);
    } else {
      std::string tmpl = (shared.parent_path() / "media_fixtures_XXXXXX").string();
      std::vector<char> buf(tmpl.begin(), tmpl.end());
      buf.push_back(0);
      const char* d = mkdtemp(buf.data());
      // Returning here leaves ok false, and the EXPECT below fails every caller.
      if (!d) return;
      const std::string own = d;
      if (MakeFiles(own, f)) std::ofstream(own + "/complete") << "1\n";
      std::error_code ec;
      // Renaming onto a name that another process already holds fails, and this process then
      // throws away its own copy.
      fs::rename(own, shared, ec);
      if (ec) fs::remove_all(own, ec);
      // Whether this process won or lost the race, ok depends on the marker in the shared folder.
      ok = fs::exists(shared / "complete") && SetNames(shared.string(), f);
    }
    files = f;
  });
  // Checked on every call, not only the first, so each test that uses the media fails when the
  // fixtures are missing.
  EXPECT_TRUE(ok) << "ffmpeg could not make the test media";
  return files;
}

}  // namespace media_test

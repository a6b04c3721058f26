#include "platform/media/media_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace media_test {

WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }

static bool Ffmpeg(const std::string& args) {
  std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args;
  return std::system(cmd.c_str()) == 0;
}

static void Truncate(const std::string& from, const std::string& to, double fraction) {
  std::ifstream in(from, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary);
  out.write(data.data(), std::streamsize(double(data.size()) * fraction));
}

namespace {
// The folder goes when the test program ends.
struct Cleanup {
  std::string dir;
  ~Cleanup() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};
Cleanup g_cleanup;
}  // namespace

const MediaFiles& Files() {
  static MediaFiles files;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    char tmpl[] = "/tmp/tess_media_XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) return;
    MediaFiles f;
    f.dir = d;
    const std::string video =
        "-f lavfi -i \"color=c=red:s=160x120:r=25:d=1[a];color=c=blue:s=160x120:r=25:d=1[b];"
        "[a][b]concat=n=2:v=1:a=0\" ";
    const std::string audio = "-f lavfi -i \"sine=frequency=440:sample_rate=22050:duration=2\" ";
    f.avMp4 = f.dir + "/av.mp4";
    f.avAvi = f.dir + "/av.avi";
    f.videoOnly = f.dir + "/video.mp4";
    f.audioOnly = f.dir + "/audio.m4a";
    f.chineseName = f.dir + "/中文视频 第1课.mp4";
    f.truncated = f.dir + "/truncated.mp4";
    f.truncatedPlayable = f.dir + "/truncated_start_index.mp4";
    f.textAsMp4 = f.dir + "/notes.mp4";
    f.missing = f.dir + "/no such file.mp4";
    const std::string tailIndex = f.dir + "/tail_index.mp4";
    ok = Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a aac -b:a 32k -movflags +faststart -shortest '" + f.avMp4 + "'") &&
         Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a pcm_s16le -shortest '" + f.avAvi + "'") &&
         Ffmpeg(video + "-c:v mpeg4 -g 100 '" + f.videoOnly + "'") &&
         Ffmpeg(audio + "-c:a aac -b:a 32k '" + f.audioOnly + "'") &&
         Ffmpeg(video + audio + "-c:v mpeg4 -g 100 -c:a aac -b:a 32k -shortest '" + tailIndex + "'");
    if (!ok) return;
    fs::copy_file(fs::u8path(f.avMp4), fs::u8path(f.chineseName));
    Truncate(tailIndex, f.truncated, 0.5);
    Truncate(f.avMp4, f.truncatedPlayable, 0.6);
    std::ofstream(f.textAsMp4) << "These are only notes, no video at all.\n";
    files = f;
    g_cleanup.dir = f.dir;
  });
  EXPECT_TRUE(ok) << "ffmpeg could not make the test media";
  return files;
}

}  // namespace media_test

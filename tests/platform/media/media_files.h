// Media files made with the ffmpeg command-line tool for the tests. They are
// made once into a folder beside the test programs and shared by every test
// process (read only); a process that needs to write uses ScratchDir().
#pragma once

#include <string>

#include "platform/rtl/codepage.h"

namespace media_test {

struct MediaFiles {
  std::string dir;
  // Two seconds: the first second of picture is red, the second blue; one
  // key frame only, so that reaching a position needs accurate seeking.
  std::string avMp4;
  std::string avAvi;
  std::string videoOnly;
  std::string audioOnly;
  std::string chineseName;    // a copy of avMp4 under a Chinese file name
  std::string truncated;      // the first part of a file whose index sits at its end
  std::string truncatedPlayable;  // the first part of a file whose index sits at its start
  std::string textAsMp4;      // a text file named .mp4
  std::string missing;        // a path that does not exist
};

// Makes the files on first use. Fails the calling test when ffmpeg fails.
const MediaFiles& Files();

WideString W(const std::string& utf8);

// A folder of this process's own, removed when the process ends.
const std::string& ScratchDir();

}  // namespace media_test

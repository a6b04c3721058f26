// The decoder libraries are not part of the program's start: they are loaded
// by the first source opened. Each case runs in a process of its own, since a
// library once loaded stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dynlib/dynlib.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"

using media_test::Files;
using media_test::W;

namespace {

bool Mapped(dynlib::Library lib) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("/" + dynlib::FileName(lib)) != std::string::npos;
}

[[noreturn]] void Finish(const std::string& problems) {
  std::fprintf(stderr, "%s", problems.c_str());
  std::fflush(stderr);
  std::_Exit(problems.empty() ? 0 : 1);
}

HRESULT RenderInNewGraph(const std::string& file) {
  com::Ptr<IGraphBuilder> g;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid());
  if (FAILED(hr)) return hr;
  return g->RenderFile(W(file).c_str(), nullptr);
}

// In the child process: nothing is loaded when the classes are registered,
// as the program does at its start; rendering a file loads the decoders.
void LoadedBySource(const std::string& file) {
  std::string problems;
  using dynlib::Library;
  const Library decoders[] = {Library::AvUtil, Library::AvCodec, Library::AvFormat, Library::SwScale,
                              Library::SwResample};
  media::RegisterMediaClasses();
  for (Library lib : decoders)
    if (dynlib::Loaded(lib) || Mapped(lib)) problems += dynlib::FileName(lib) + " loaded before any source\n";
  if (dynlib::Loaded(Library::Sdl) || Mapped(Library::Sdl)) problems += "the toolkit loaded before any sound\n";
  if (RenderInNewGraph(file) != S_OK) problems += "the file did not render\n";
  for (Library lib : decoders)
    if (!dynlib::Loaded(lib) || !Mapped(lib)) problems += dynlib::FileName(lib) + " not loaded by the source\n";
  Finish(problems);
}

// In the child process: the demuxer library cannot be found.
void MissingDemuxer(const std::string& file) {
  dynlib::SetFileNameForTesting(dynlib::Library::AvFormat, "libtess-no-such-library.so.0");
  std::string problems;
  std::string why;
  if (dynlib::Load(dynlib::Library::AvFormat, &why) || why.find("libtess-no-such-library") == std::string::npos)
    problems += "the loader's message does not name the library: " + why + "\n";
  HRESULT hr = RenderInNewGraph(file);
  if (hr != VFW_E_CANNOT_LOAD_SOURCE_FILTER) {
    char text[64];
    std::snprintf(text, sizeof text, "render gave 0x%08X\n", unsigned(hr));
    problems += text;
  }
  Finish(problems);
}

TEST(OnDemandLibraries, TheDecodersLoadWithTheFirstSourceOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file = Files().avMp4;
  EXPECT_EXIT(LoadedBySource(file), ::testing::ExitedWithCode(0), "");
}

TEST(OnDemandLibraries, AMissingLibraryFailsTheSourceNotTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file = Files().avMp4;
  EXPECT_EXIT(MissingDemuxer(file), ::testing::ExitedWithCode(0), "");
}

}  // namespace

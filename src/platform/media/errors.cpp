// Texts of the result codes the media layer returns.
#include <cstring>

#include "platform/media/dshow.h"

namespace {

// Pairs one result code with its text; the strings live for the whole program, so a looked-up
// pointer never dangles.
struct ErrorText {
  HRESULT code;
  const char* text;
};

// Searched from the top by FindText, so if a code appeared twice only its first entry would ever
// be used. Success codes such as S_OK and the partial-render codes have texts here as well as
// failures.
const ErrorText kTexts[] = {
    {S_OK, "The operation completed successfully."},
    {S_FALSE, "The operation completed, but not all of it applied."},
    {E_NOTIMPL, "The operation is not implemented."},
    {E_NOINTERFACE, "The object does not support the requested interface."},
    {E_POINTER, "A required pointer was null."},
    {E_ABORT, "The operation was aborted."},
    {E_FAIL, "Unspecified error."},
    {E_UNEXPECTED, "The operation was not expected in this state."},
    {E_ACCESSDENIED, "Access is denied."},
    {E_OUTOFMEMORY, "Not enough memory to complete the operation."},
    {E_INVALIDARG, "An argument is not valid."},
    {E_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {E_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {REGDB_E_CLASSNOTREG, "The class is not registered."},
    {CLASS_E_NOAGGREGATION, "The class cannot be created as part of an aggregate."},
    {VFW_S_PARTIAL_RENDER, "Some of the streams in this media file are in an unsupported format."},
    {VFW_S_VIDEO_NOT_RENDERED, "The file was rendered, but its video stream could not be played."},
    {VFW_S_AUDIO_NOT_RENDERED, "The file was rendered, but its audio stream could not be played."},
    {VFW_S_STATE_INTERMEDIATE, "The graph is still changing state."},
    {VFW_E_INVALIDMEDIATYPE, "The specified media type is not valid."},
    {VFW_E_ALREADY_CONNECTED, "The pin is already connected."},
    {VFW_E_NOT_CONNECTED, "The pin is not connected."},
    {VFW_E_NO_INTERFACE, "The filter does not offer the required interface."},
    {VFW_E_NOT_FOUND, "The requested object was not found."},
    {VFW_E_CANNOT_CONNECT, "No combination of filters could connect the pins."},
    {VFW_E_CANNOT_RENDER, "No combination of filters could render the stream."},
    {VFW_E_NOT_STOPPED, "The operation needs the graph to be stopped."},
    {VFW_E_WRONG_STATE, "The operation cannot be performed in the graph's current state."},
    {VFW_E_START_TIME_AFTER_END, "The start position lies after the stop position."},
    {VFW_E_INVALID_FILE_FORMAT, "The file format is invalid or the file is damaged."},
    {VFW_E_NO_TIME_FORMAT, "The time format is not supported."},
    {VFW_E_UNKNOWN_FILE_TYPE, "The media type of this file is not recognized."},
    {VFW_E_CANNOT_LOAD_SOURCE_FILTER, "The source of this file could not be opened."},
    {VFW_E_NO_AUDIO_HARDWARE, "No audio device is available."},
    {VFW_E_NOT_IN_GRAPH, "The object is not in a filter graph."},
    {VFW_E_UNSUPPORTED_STREAM, "Cannot play back the file: the format is not supported."},
    {VFW_E_UNSUPPORTED_AUDIO, "Cannot play back the audio stream: no decoder for its format."},
    {VFW_E_UNSUPPORTED_VIDEO, "Cannot play back the video stream: no decoder for its format."},
    {VFW_E_VMR_NOT_IN_MIXER_MODE, "The mixing renderer is not in mixing mode."},
    {VFW_E_DVD_OPERATION_INHIBITED, "The disc operation is not allowed now."},
};

// Returned for any code missing from the table, so FindText never returns null.
const char* kGenericText = "An error occurred that has no description of its own.";

// Linear scan of kTexts; the table is small and lookups come only from error reporting.
const char* FindText(HRESULT hr) {
  for (const auto& t : kTexts)
    if (t.code == hr) return t.text;
  return kGenericText;
}

}  // namespace

// Returns the number of characters written, not counting the terminator. A null buffer or a zero
// length writes nothing and returns 0.
DWORD AMGetErrorTextA(HRESULT hr, char* buffer, DWORD maxLen) {
  if (!buffer || maxLen == 0) return 0;
  const char* t = FindText(hr);
  size_t n = std::strlen(t);
  // Leaves room for the terminator. For example, a 40-character text with maxLen 10 copies 9
  // characters, writes the terminator at index 9 and returns 9.
  if (n > maxLen - 1) n = maxLen - 1;
  std::memcpy(buffer, t, n);
  buffer[n] = 0;
  return DWORD(n);
}

// Same contract as AMGetErrorTextA, counted in wide characters.
DWORD AMGetErrorTextW(HRESULT hr, WCHAR* buffer, DWORD maxLen) {
  if (!buffer || maxLen == 0) return 0;
  const char* t = FindText(hr);  // ASCII texts
  size_t n = std::strlen(t);
  if (n > maxLen - 1) n = maxLen - 1;
  // Widens each byte to one WCHAR. This only gives the right characters because every table text
  // is plain ASCII.
  for (size_t i = 0; i < n; ++i) buffer[i] = WCHAR(t[i]);
  buffer[n] = 0;
  return DWORD(n);
}

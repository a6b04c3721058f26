// The media layer on the window system: workers post to real windows, and
// windowed video renderers get a window of their own that shows the latest
// picture in its owner.
#pragma once

#include "platform/rtl/windef.h"

namespace media {

// The message a video window posts to itself when a new picture is there.
constexpr UINT WM_VIDEO_NEWPICTURE = 0x8000 + 0x3A1;

// Installs the window system's owner channel (PostMessageW), the video
// window factory and the device-context painter. Call on the
// user-interface thread; idempotent.
void InstallWindowSupport();
// Restores the built-in queue and drops the factory and painter.
void RemoveWindowSupport();

}  // namespace media

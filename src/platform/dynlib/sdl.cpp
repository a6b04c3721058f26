// The toolkit's functions the host window and the audio output call.
#include <SDL.h>

#include "platform/dynlib/forward.h"

// Defines each listed SDL function with C linkage as a forwarder: on its first call it asks
// dynlib::Symbol for the function of the same name in the Sdl library, keeps the address in a
// function-local static, and from then on calls it directly with the same arguments. Because each
// definition is typed as decltype(&name), its signature must match the declaration in SDL.h.
// Initialising the static happens once even when threads race, as C++ guarantees for
// function-local statics. SDL_free is among them, so text returned by SDL_GetClipboardText can be
// released through the same library.
TESS_FORWARD(Sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
TESS_FORWARD(Sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
TESS_FORWARD(Sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice,
             (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
              int allowedChanges),
             (device, iscapture, desired, obtained, allowedChanges))
TESS_FORWARD(Sdl, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
TESS_FORWARD(Sdl, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pauseOn), (dev, pauseOn))
TESS_FORWARD(Sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
             (title, x, y, w, h, flags))
TESS_FORWARD(Sdl, void, SDL_DestroyWindow, (SDL_Window* window), (window))
TESS_FORWARD(Sdl, SDL_Renderer*, SDL_CreateRenderer, (SDL_Window* window, int index, Uint32 flags),
             (window, index, flags))
TESS_FORWARD(Sdl, void, SDL_DestroyRenderer, (SDL_Renderer* renderer), (renderer))
TESS_FORWARD(Sdl, SDL_Texture*, SDL_CreateTexture, (SDL_Renderer* renderer, Uint32 format, int access, int w, int h),
             (renderer, format, access, w, h))
TESS_FORWARD(Sdl, void, SDL_DestroyTexture, (SDL_Texture* texture), (texture))
TESS_FORWARD(Sdl, int, SDL_UpdateTexture, (SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch),
             (texture, rect, pixels, pitch))
TESS_FORWARD(Sdl, int, SDL_RenderClear, (SDL_Renderer* renderer), (renderer))
TESS_FORWARD(Sdl, int, SDL_RenderCopy,
             (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst),
             (renderer, texture, src, dst))
TESS_FORWARD(Sdl, void, SDL_RenderPresent, (SDL_Renderer* renderer), (renderer))
TESS_FORWARD(Sdl, int, SDL_RenderSetLogicalSize, (SDL_Renderer* renderer, int w, int h), (renderer, w, h))
TESS_FORWARD(Sdl, int, SDL_PollEvent, (SDL_Event* event), (event))
TESS_FORWARD(Sdl, int, SDL_WaitEventTimeout, (SDL_Event* event, int timeout), (event, timeout))
TESS_FORWARD(Sdl, int, SDL_PushEvent, (SDL_Event* event), (event))
TESS_FORWARD(Sdl, Uint32, SDL_RegisterEvents, (int count), (count))
TESS_FORWARD(Sdl, void, SDL_StartTextInput, (void), ())
TESS_FORWARD(Sdl, void, SDL_StopTextInput, (void), ())
TESS_FORWARD(Sdl, SDL_bool, SDL_HasClipboardText, (void), ())
TESS_FORWARD(Sdl, char*, SDL_GetClipboardText, (void), ())
TESS_FORWARD(Sdl, int, SDL_SetClipboardText, (const char* text), (text))
TESS_FORWARD(Sdl, void, SDL_free, (void* mem), (mem))

// Multiple-document windows: the "MDIClient" window class that holds the
// document windows of a frame, the default procedures of the frame and of a
// document window, and the keyboard shortcuts between documents. The
// messages and structures are in winuser.h (WM_MDI*, CLIENTCREATESTRUCT,
// MDICREATESTRUCT).
#pragma once

#include "platform/win/winapi.h"

LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND CreateMDIWindowW(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                      HINSTANCE inst, LPARAM lParam);
HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                      HINSTANCE inst, LPARAM lParam);
// Ctrl+F4 closes the active document, Ctrl+F6 and Ctrl+Tab go to the next
// one (with Shift the previous one); TRUE when the key was taken.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

namespace ctl {
void RegisterMdiClientClass();
}  // namespace ctl

/*
 * Shell opens go through one replaceable handler, kept in a function-local static and guarded by
 * gShellLock. The default handler spawns xdg-open directly, and a detached thread reaps the child.
 * ShellOpen copies the handler under the lock and calls it after the lock is released, so a
 * handler may itself call SetShellOpenHandler without deadlocking.
 */
#include "platform/win/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace win {

namespace {

void DesktopOpen(const AnsiString&, const AnsiString& target) {
  if (target.empty()) return;
  std::string arg = rtl::WideToUtf8(rtl::AnsiToWide(target));
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  // A failed spawn is dropped without any report to the caller.
  if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return;
  // Collected by a thread of its own, so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

std::mutex gShellLock;
ShellOpenHandler& Handler() {
  static ShellOpenHandler h = DesktopOpen;
  return h;
}

}  // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
  std::lock_guard<std::mutex> lock(gShellLock);
  ShellOpenHandler old = Handler();
  Handler() = handler ? std::move(handler) : ShellOpenHandler(DesktopOpen);
  return old;
}

void ShellOpen(const AnsiString& verb, const AnsiString& target) {
  if (target.empty()) return;
  ShellOpenHandler h;
  {
    std::lock_guard<std::mutex> lock(gShellLock);
    h = Handler();
  }
  h(verb, target);
}

}  // namespace win

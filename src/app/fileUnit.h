// The account file: one text line in a small file beside the program, read
// and written whole. What the line holds is the member login's business.
#pragma once

#include "classlib/Threads.h"
#include "platform/rtl/codepage.h"

class TfileClass : public TThread {
  TESS_CLASS(TfileClass, TThread)
 public:
  // Starts the object's thread, which has nothing to do and ends at once;
  // every operation runs on the caller's thread.
  TfileClass();
  ~TfileClass() override { WaitFor(); }

  // The file the operations work on (set before each of them).
  AnsiString FileName;

  // Both writes replace the file whole (a failed one leaves the old file and
  // raises EInOutError) and leave it readable by its owner only.
  // Leaves FileName an empty file (made when it is missing).
  void ClearFile();
  // The first line of FileName without its line end ("" for an empty file).
  AnsiString ReadFirstLine();
  // FileName afterwards holds exactly `line` and a CR LF.
  void WriteLine(const AnsiString& line);

 protected:
  void Execute() override {}
};

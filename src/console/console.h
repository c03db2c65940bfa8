#pragma once

// The console: every line Tagmend writes and every reply it reads goes
// through one Console over injected streams, so that a test can drive any
// dialogue in-process. Only the Console knows the conventions: a line ends
// with '\n', a prompt has no line end, the bell is byte 7 in place, output is
// flushed before each read, and a reply is cut to its capacity with a CR
// before the line end dropped.
//
// The program ends in one way: a ProgramEnd carrying the exit code, thrown
// by QuitProgram, the end of input at a reply, the could-not-open stop and
// the error window. RunTagmend (run/run_sequence.cpp) catches it and returns
// the code to main. Internal checks that cannot go on raise a FatalFault
// through FatalError (or IOErrorReport); RunTagmend catches that too and
// hands it to EndWithFatalFault, the "Terminating Error: " dialogue, which
// catches the ProgramEnd of its own error window and returns its code. No
// other code of the program catches either (the tests' harness does, as
// RunTagmend does).

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "support/short_text.h"

namespace tagmend {

// The exit codes, so that a script can tell how a run ended.
// The run ended as designed, or the user quit on purpose.
inline constexpr int kExitNormal = 0;
// A file could not be opened, read or written.
inline constexpr int kExitFileFault = 1;
// The command line was not understood.
inline constexpr int kExitUsage = 2;
// Standard input ended at a reply before the run ended.
inline constexpr int kExitInputEnded = 3;
// An internal check failed. This is 999 as the system reports it (an exit
// status keeps the low byte); returned as 231, so that the value in the
// program is the one a shell sees.
inline constexpr int kExitInternalError = 231;

struct ProgramEnd {
  int exitCode;
};

struct FatalFault {
  std::string message;
  bool windowOnly;  // an I/O error report: the error window alone
  int exitCode = kExitInternalError;  // whatever the reply to the dialogue
};

class Console {
 public:
  Console(std::istream& in, std::ostream& out, std::ostream& err,
          bool outputIsTerminal = false, bool errorIsTerminal = false);

  // Makes this a batch run's console: from now on every message goes to the
  // error stream, so that the output stream can carry the destination, and
  // nothing is read: a wait returns at once and a reply finds the end of
  // input.
  void StartBatch();
  bool batch() const { return batch_; }

  // The standard streams themselves, for a batch run's source and
  // destination named "-".
  std::istream& StandardInput() { return in_; }
  std::ostream& StandardOutput() { return standardOut_; }

  // Writes `text` where the cursor stands, without a line end.
  void Write(std::string_view text);
  // Writes `text` and a line end; on a terminal the line goes out at once.
  void WriteLine(std::string_view text = {});
  // Writes an empty line.
  void BlankLine() { WriteLine(); }
  // The bell, byte 7, without a line end.
  void Bell();
  // Clears the screen; only when the output is a terminal.
  void Clear();

  // Shows `text` as the progress of a long step on the error stream, in
  // place of the progress shown before, when the error stream is a
  // terminal; otherwise writes nothing. The standard output is flushed
  // first, so the two keep their order on a shared terminal.
  void ShowProgress(std::string_view text);
  // Removes the progress shown, if any, so that the line it stood on is
  // free again.
  void ClearProgress();

  // Reads one line into `reply`, cut to its capacity: the rest of a longer
  // line is dropped. False at the end of input (the text is empty).
  bool TryReadLine(ShortText& reply);
  // Reads a reply; at the end of input ends the program with
  // kExitInputEnded, saving nothing.
  ShortText ReadReply(std::size_t capacity);
  // Waits for a line that is not looked at; the end of input ends the wait
  // like Enter. For the waits that end the program anyway.
  void WaitForEnter();

  // Writes `text` and a line end to the error stream, which carries the
  // notes that are no part of the dialogue (a usage error, say).
  void WriteErrorLine(std::string_view text);

  // The error window: the message on the error stream, framed, then a wait
  // for one line (the end of input closes it at once); the program ends with
  // `exitCode`.
  [[noreturn]] void ErrorWindow(std::string_view message, int exitCode);

 private:
  std::istream& in_;
  std::ostream& standardOut_;
  std::ostream* out_;  // the messages: the output stream, or in batch the
                       // error stream
  std::ostream& err_;
  bool outputIsTerminal_;
  bool batch_ = false;
  bool errorIsTerminal_;
  bool progressShown_ = false;
};

// Writes the bell.
void Beep(Console& console);

// A blank line, " Press Enter to continue... " and a wait for a line;
// nothing in a batch run.
void Pause(Console& console);

// Reads a yes/no reply after a question the caller wrote: empty is no, a
// first character "Y" (any case) is yes, "Q" quits, anything else is no.
bool AskYesNo(Console& console);

// The quit path: ends the program at once with exit code 0 (the user quit on
// purpose).
[[noreturn]] void QuitProgram();

// The could-not-open report for `name` with the system's `errorCode`, the
// " Press Enter to Halt" wait (not in a batch run), then the end of the
// program with kExitFileFault.
[[noreturn]] void StopCouldNotOpen(Console& console, std::string_view name,
                                   int errorCode);

// Ends the run after a condition it cannot go on from: an internal check
// that failed, or (with kExitUsage) a command line it cannot follow. The
// program ends with `exitCode` whatever the reply; never returns.
[[noreturn]] void FatalError(std::string_view message,
                             int exitCode = kExitInternalError);

// Ends the run through the error window when `resultCode` is not 0, naming
// the place of the check; otherwise does nothing.
void IOErrorReport(int place, int resultCode);

// The dialogue of a fatal fault: "Terminating Error: " and the message,
// "Press Enter to Halt..."; a reply that is not empty, or the end of input,
// opens the error window. A batch run writes the message alone. Returns the
// fault's exit code in every case.
int EndWithFatalFault(Console& console, const FatalFault& fault);

}  // namespace tagmend

#pragma once

// The console: every line Tagmend writes and every reply it reads goes
// through one Console over injected streams, so that a test can drive any
// dialogue in-process. Only the Console knows the conventions: a line ends
// with '\n', a prompt has no line end, the bell is byte 7 in place, output is
// flushed before each read, and a reply is cut to its capacity with a CR
// before the line end dropped.
//
// The program ends in one way: a ProgramEnd carrying the exit code, thrown
// by QuitProgram, the could-not-open stop and the error window. RunTagmend
// (run/run_sequence.cpp) catches it and returns the code to main. Internal
// checks that cannot go on raise a FatalFault through FatalError (or
// IOErrorReport); RunTagmend catches that too and hands it to
// EndWithFatalFault, the "Terminating Error: " dialogue, which catches the
// ProgramEnd of its own error window and returns its code. No other code of
// the program catches either (the tests' harness does, as RunTagmend does).

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "support/short_text.h"

namespace tagmend {

struct ProgramEnd {
  int exitCode;
};

struct FatalFault {
  std::string message;
  bool windowOnly;  // an I/O error report: the error window alone
};

class Console {
 public:
  Console(std::istream& in, std::ostream& out, std::ostream& err,
          bool outputIsTerminal = false);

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

  // Reads one line into `reply`, cut to its capacity: the rest of a longer
  // line is dropped. False at the end of input (the text is empty).
  bool TryReadLine(ShortText& reply);
  // Reads a reply; at the end of input takes the quit path.
  ShortText ReadReply(std::size_t capacity);
  // Waits for a line that is not looked at; the end of input ends the wait
  // like Enter. For the waits that end the program anyway.
  void WaitForEnter();

  // The error window: the message on the error stream, framed, then a wait
  // for one line (the end of input closes it at once); exit code 999.
  [[noreturn]] void ErrorWindow(std::string_view message);

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool outputIsTerminal_;
};

// Writes the bell.
void Beep(Console& console);

// A blank line, " Press Enter to continue... " and a wait for a line.
void Pause(Console& console);

// Reads a yes/no reply after a question the caller wrote: empty is no, a
// first character "Y" (any case) is yes, "Q" quits, anything else is no.
bool AskYesNo(Console& console);

// The quit path: ends the program at once with exit code 0.
[[noreturn]] void QuitProgram();

// The could-not-open report for `name` with the system's `errorCode`, the
// " Press Enter to Halt" wait, then the end of the program with exit code 0.
[[noreturn]] void StopCouldNotOpen(Console& console, std::string_view name,
                                   int errorCode);

// Ends the run after an internal check failed; never returns.
[[noreturn]] void FatalError(std::string_view message);

// Ends the run through the error window when `resultCode` is not 0, naming
// the place of the check; otherwise does nothing.
void IOErrorReport(int place, int resultCode);

// The dialogue of a fatal fault: "Terminating Error: " and the message,
// "Press Enter to Halt..."; exit code 0 on an empty reply, otherwise the
// error window and 999. Returns the exit code.
int EndWithFatalFault(Console& console, const FatalFault& fault);

}  // namespace tagmend

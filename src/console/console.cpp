/*
 * Carries messages out and replies in over the caller's streams, and ends a run by throwing.
 * Messages go through out_, which StartBatch turns from the output stream to the error stream,
 * while progress and the error window write to err_ directly. Replies all pass through
 * TryReadLine, which flushes out_ first so that a prompt is visible before the wait. The ways to
 * stop throw ProgramEnd or FatalFault, and EndWithFatalFault turns a FatalFault into an exit code.
 */
#include "console/console.h"

#include <istream>
#include <ostream>
#include <string>

#include "support/utf8.h"

namespace tagmend {

Console::Console(std::istream& in, std::ostream& out, std::ostream& err,
                 bool outputIsTerminal, bool errorIsTerminal)
    : in_(in),
      standardOut_(out),
      out_(&out),
      err_(err),
      outputIsTerminal_(outputIsTerminal),
      errorIsTerminal_(errorIsTerminal) {}

void Console::StartBatch() {
  // Flushed before the switch, because the later flushes go through out_ and no longer reach the
  // old stream.
  out_->flush();
  out_ = &err_;
  // Turns off the flush after each line and the escape codes of Clear, even if the error stream is
  // a terminal.
  outputIsTerminal_ = false;
  batch_ = true;
}

void Console::Write(std::string_view text) {
  *out_ << text;
}

void Console::WriteLine(std::string_view text) {
  *out_ << text;
  out_->put('\n');
  // A terminal sees every line as it is written, so that the progress of a
  // long step shows while it runs.
  if (outputIsTerminal_) {
    out_->flush();
  }
}

void Console::Bell() {
  out_->put('\a');
}

void Console::Clear() {
  if (outputIsTerminal_) {
    *out_ << "\x1b[H\x1b[2J";
  }
}

void Console::ShowProgress(std::string_view text) {
  if (!errorIsTerminal_) {
    return;
  }
  out_->flush();
  // Back to the start of the line, the text, and the rest of the line
  // erased.
  err_ << '\r' << text << "\x1b[K";
  err_.flush();
  progressShown_ = true;
}

void Console::ClearProgress() {
  if (!progressShown_) {
    return;
  }
  err_ << "\r\x1b[K";
  err_.flush();
  progressShown_ = false;
}

bool Console::TryReadLine(ShortText& reply) {
  out_->flush();
  std::string line;
  // Tested before the read, so a batch run's prompts take no bytes from the standard input that
  // may carry its source.
  if (batch_) {
    reply.Assign({});
    return false;
  }
  // A last line without a line end still counts as a reply; the read fails only when nothing is
  // left.
  if (!std::getline(in_, line)) {
    reply.Assign({});
    return false;
  }
  // Dropped before the cut, so the CR takes no place in the reply's capacity.
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  reply.Assign(line);
  return true;
}

ShortText Console::ReadReply(std::size_t capacity) {
  ShortText reply(capacity);
  if (!TryReadLine(reply)) {
    // A script that ran out of answers: nothing saved, nothing more written,
    // and an exit code that tells it from a quit typed on purpose.
    throw ProgramEnd{kExitInputEnded};
  }
  return reply;
}

void Console::WaitForEnter() {
  ShortText ignored;
  TryReadLine(ignored);
}

void Console::WriteErrorLine(std::string_view text) {
  out_->flush();
  err_ << text << '\n';
  err_.flush();
}

void Console::ErrorWindow(std::string_view message, int exitCode) {
  out_->flush();
  const std::string_view rule =
      "+---------------------------- Tagmend ----------------------------+";
  err_ << '\n' << rule << '\n' << Utf8Cut(message, 255) << '\n' << rule << '\n';
  if (!batch_) {
    err_ << "(press Enter to close)\n";
  }
  err_.flush();
  WaitForEnter();
  throw ProgramEnd{exitCode};
}

void Beep(Console& console) {
  console.Bell();
}

void Pause(Console& console) {
  if (console.batch()) {
    return;
  }
  console.BlankLine();
  console.Write(" Press Enter to continue... ");
  // ReadReply, not WaitForEnter: input that has ended here stops the run with kExitInputEnded.
  console.ReadReply(kShortTextCapacity);
}

bool AskYesNo(Console& console) {
  ShortText reply = console.ReadReply(3);
  // Must precede At(1), which needs a first character.
  if (reply.empty()) {
    return false;
  }
  const unsigned char first = reply.At(1);
  if (first == 'Y' || first == 'y') {
    return true;
  }
  if (first == 'Q' || first == 'q') {
    QuitProgram();
  }
  return false;
}

void QuitProgram() {
  throw ProgramEnd{kExitNormal};
}

void StopCouldNotOpen(Console& console, std::string_view name, int errorCode) {
  console.BlankLine();
  console.WriteLine(" Could not open " + std::string(name));
  console.WriteLine(" I/O Result=" + std::to_string(errorCode));
  if (!console.batch()) {
    console.BlankLine();
    console.Write(" Press Enter to Halt");
    // WaitForEnter accepts the end of input, so the exit code stays kExitFileFault instead of
    // becoming kExitInputEnded.
    console.WaitForEnter();
    console.BlankLine();
    console.WriteLine(" Close Window");
  }
  throw ProgramEnd{kExitFileFault};
}

void FatalError(std::string_view message, int exitCode) {
  throw FatalFault{std::string(message), false, exitCode};
}

void IOErrorReport(int place, int resultCode) {
  if (resultCode == 0) {
    return;
  }
  throw FatalFault{"An I/O error has occurred at " + std::to_string(place) +
                       ". The result code is " + std::to_string(resultCode),
                   true};
}

int EndWithFatalFault(Console& console, const FatalFault& fault) {
  try {
    if (fault.windowOnly) {
      console.ErrorWindow(fault.message, fault.exitCode);
    }
    console.BlankLine();
    console.WriteLine("Terminating Error: " + fault.message);
    // A batch run waits for nothing: the message is all there is.
    if (console.batch()) {
      return fault.exitCode;
    }
    console.Write("Press Enter to Halt...");
    ShortText reply(5);
    // An ended input also leaves the reply empty, so only this result tells it from a plain Enter.
    const bool read = console.TryReadLine(reply);
    if (read && reply.empty()) {
      return fault.exitCode;
    }
    // ErrorWindow leaves by throwing ProgramEnd, which the handler below turns into the returned
    // code.
    console.ErrorWindow(fault.message, fault.exitCode);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

}  // namespace tagmend

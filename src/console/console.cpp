#include "console/console.h"

#include <istream>
#include <ostream>
#include <string>

namespace tagmend {

Console::Console(std::istream& in, std::ostream& out, std::ostream& err,
                 bool outputIsTerminal, bool errorIsTerminal)
    : in_(in),
      out_(out),
      err_(err),
      outputIsTerminal_(outputIsTerminal),
      errorIsTerminal_(errorIsTerminal) {}

void Console::Write(std::string_view text) {
  out_ << text;
}

void Console::WriteLine(std::string_view text) {
  out_ << text;
  out_.put('\n');
  // A terminal sees every line as it is written, so that the progress of a
  // long step shows while it runs.
  if (outputIsTerminal_) {
    out_.flush();
  }
}

void Console::ShowProgress(std::string_view text) {
  if (errorIsTerminal_) {
    out_.flush();
    err_ << '\r' << text << "\x1b[K";
    err_.flush();
  }
}

void Console::ClearProgress() {
  if (errorIsTerminal_) {
    err_ << "\r\x1b[K";
    err_.flush();
  }
}

void Console::Bell() {
  out_.put('\a');
}

void Console::Clear() {
  if (outputIsTerminal_) {
    out_ << "\x1b[H\x1b[2J";
  }
}

bool Console::TryReadLine(ShortText& reply) {
  out_.flush();
  std::string line;
  if (!std::getline(in_, line)) {
    reply.Assign({});
    return false;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  reply.Assign(line);
  return true;
}

ShortText Console::ReadReply(std::size_t capacity) {
  ShortText reply(capacity);
  if (!TryReadLine(reply)) {
    QuitProgram();
  }
  return reply;
}

void Console::WaitForEnter() {
  ShortText ignored;
  TryReadLine(ignored);
}

void Console::ErrorWindow(std::string_view message) {
  out_.flush();
  const std::string_view rule =
      "+---------------------------- Tagmend ----------------------------+";
  err_ << '\n'
       << rule << '\n'
       << message.substr(0, 255) << '\n'
       << rule << "\n(press Enter to close)\n";
  err_.flush();
  WaitForEnter();
  throw ProgramEnd{999};
}

void Beep(Console& console) {
  console.Bell();
}

void Pause(Console& console) {
  console.BlankLine();
  console.Write(" Press Enter to continue... ");
  console.ReadReply(kShortTextCapacity);
}

bool AskYesNo(Console& console) {
  ShortText reply = console.ReadReply(3);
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
  throw ProgramEnd{0};
}

void StopCouldNotOpen(Console& console, std::string_view name, int errorCode) {
  console.BlankLine();
  console.WriteLine(" Could not open " + std::string(name));
  console.WriteLine(" I/O Result=" + std::to_string(errorCode));
  console.BlankLine();
  console.Write(" Press Enter to Halt");
  console.WaitForEnter();
  console.BlankLine();
  console.WriteLine(" Close Window");
  throw ProgramEnd{0};
}

void StopCouldNotRead(Console& console, std::string_view name,
                      std::string_view reason) {
  Beep(console);
  console.BlankLine();
  console.WriteLine(" IOError while reading " + std::string(name) + ": " +
                    std::string(reason));
  console.BlankLine();
  console.Write(" Press Enter to Halt");
  console.WaitForEnter();
  console.BlankLine();
  throw ProgramEnd{1};
}

void FatalError(std::string_view message) {
  throw FatalFault{std::string(message), false};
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
      console.ErrorWindow(fault.message);
    }
    console.BlankLine();
    console.WriteLine("Terminating Error: " + fault.message);
    console.Write("Press Enter to Halt...");
    ShortText reply(5);
    const bool read = console.TryReadLine(reply);
    if (read && reply.empty()) {
      return 0;
    }
    console.ErrorWindow(fault.message);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

}  // namespace tagmend

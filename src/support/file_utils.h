#pragma once

// Naming, testing and opening files. The directory separator is '/': a name
// that contains one is a path and is used unchanged, a bare name gets the
// home directory in front. The run's home directory is empty, so bare names
// are in the current directory; the operations still take one, so that a
// test can name a directory of its own. Nothing is lower-cased. A file name
// keeps at most kFileNameCapacity (127) characters where it enters these
// operations; a home directory and a path built from it are never cut.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/short_text.h"

namespace tagmend {

inline constexpr std::size_t kFileNameCapacity = 127;

// `name` resolved against `directory`: a bare name gets it in front.
std::string MakePath(std::string_view directory, std::string_view name);

// The characters of `path` up to and including its last '/'.
std::string DirPart(std::string_view path);

// Whether a regular file (a link followed) of that name exists; '*' and '?'
// in the last component match any run and any one character. False for an
// empty name, for one that begins with a blank or '*', and for one that holds
// a zero byte (the system would take the part before it for the name).
bool FileExists(std::string_view name);

struct PathCheck {
  bool valid = false;
  bool existed = false;
  int closeError = 0;  // the system's error when closing the trial file failed
};

// Whether a file of that name exists or could be created; creates nothing
// that outlasts the call. A name that holds a zero byte is never valid. A trial
// file that cannot be closed is removed and its error given in `closeError`,
// for the caller's I/O error report.
PathCheck PathValid(std::string_view name);

// The name with the first of the three-letter `extensions` under which a
// file can be opened, resolved against `home`; the resolved name itself when
// it has a dot or none opens. Nothing when `extensions` is not made of
// groups of three, a fault of the caller.
std::optional<ShortText> TryDefaultExtensions(std::string_view home,
                                              std::string_view extensions,
                                              std::string_view name);

// `name` bound to the home directory: the path at which the caller opens it.
std::string AssignInHome(std::string_view home, std::string_view name);

// The file a link at `path` names, or `path` itself when it is no link or
// the link leads nowhere.
std::string FollowLink(const std::string& path);

// 0 when `path` (a link followed) is a regular file that opens for reading;
// otherwise the system's error number for why it cannot be read as one:
// ENOENT for a name that holds a zero byte, the open's error, EISDIR for a
// directory, ESPIPE for a named pipe or socket, ENODEV for a device. Never
// blocks: a named pipe is not opened at all, and the open that confirms a
// regular file does not wait.
int CheckRegularFile(const std::string& path);

// Whether `first` and `second` (links followed) are one existing file:
// the same device and inode, whatever names reach it.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace tagmend

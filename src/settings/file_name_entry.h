#pragma once

// File name entry for the menu's file items: completes an input name with a
// default extension, lets the user edit it by underwriting, tests it, and
// offers a retry, the default name or the quit.

#include <string_view>

#include "console/console.h"
#include "support/short_text.h"

namespace tagmend {

inline constexpr std::string_view kDefaultExtensions = "pgntxtdoc";

// The entry of a file the run reads (the source or the change table) under
// `label`; `name` is edited in place. A "*" is left as it is and nothing is
// shown. A name without a "." is first completed by TryDefaultExtensions
// against `home` with kDefaultExtensions (a failure there ends the run with
// "Logic IOUnit 397"); then the underwrite editor runs and every blank is
// taken out of the result. "*" or "H" writes the underwrite help and gives
// back the name as this try began; "Q" quits; the name of an existing file
// is accepted. Otherwise it asks " File NAME could not be found. Try again?
// y/n > ", and yes edits the name again; no asks " Restore default file? y/n
// > ": yes sets `name` to "*" (the caller puts its default), no quits. Each
// question is preceded by an empty line; "Q" there quits too.
void EnterSourceName(Console& console, std::string_view home,
                     std::string_view label, ShortText& name);

// The entry of the destination under `label`; `name` is edited in place. A
// "*", before or after the underwrite editor, is left as it is. A non-empty
// name whose path is valid is accepted, with the bell and " Warning: file
// NAME already exists" when the file exists; the editor's other one-letter
// answers are tested as names too. An empty name asks " Type an * to clear
// a file name. Try again ? y/n > ", a bad path " File NAME has bad path. Try
// again? y/n > "; yes edits again, no asks " Restore default filename? y/n
// > ": yes sets "Trialout.txt", no quits. Each question is preceded by an
// empty line. A trial file of the path test that cannot be closed ends the
// run through the error window (place 204).
void EnterDestinationName(Console& console, std::string_view label,
                          ShortText& name);

// Writes an empty line, " Underwrite Help:", an empty line and the two lines
// of help about underwriting.
void ShowUnderwriteHelp(Console& console);

}  // namespace tagmend

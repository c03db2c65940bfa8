#pragma once

// The one run of a launch, from the command line to " Done. Press
// Enter... ": settings, menu, loading the games, extracting their values,
// the first sort, the change table, the review, rewriting, the second sort,
// output and release, with the progress message of every step. The run and
// its dialogue are on this one thread; a stage that goes through every game
// (reading the source, finding the header values, the first sort) may share
// its work out over the machine's threads, each on data of its own, and
// joins them before it ends, so no two stages ever overlap.

#include "console/console.h"
#include "run/command_line.h"

namespace tagmend {

// Runs Tagmend and gives the exit code. Every way out of the program ends
// here: the normal end, the quit path, a file that cannot be opened and a
// fatal error.
int RunTagmend(const CommandLine& commandLine, Console& console);

}  // namespace tagmend

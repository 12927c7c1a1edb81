// The process's standard streams, made safe for both programs.
#pragma once

namespace frontend {

// Started with stdin, stdout or stderr closed, the first file the process
// opens (an output file, the display connection) would take that number, and
// the console would read from or write into it. Holds each place with the
// null device.
void HoldStandardStreams();

// A console or output whose reader has gone is no reason to die: writes to
// it fail with EPIPE instead of SIGPIPE ending the process without a word.
void IgnoreBrokenPipes();

}  // namespace frontend

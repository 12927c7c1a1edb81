// The output files of one run, a row each: the option that names it, its
// path and its file. Every program takes the same steps over its rows, in
// the rows' order, so that each says the same things in the same order: the
// clash of two outputs on one file (or on the file the run reads), all opened
// before the run, a line for each that a stop ending the process at once
// loses, and each written when the run is over. One output's failure is its
// own: a line names it, and the others are written as they would be without
// it.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/shared/process/output_file.h"

namespace frontend {

class OutputSet {
 public:
  // OpenAll's exit statuses: a file that cannot be replaced whole is a
  // usage error; any other that cannot be opened an output not written.
  static constexpr int kExitRefused = 2;
  static constexpr int kExitNotWritten = 3;

  // Writes an output once the run is over: puts `file` in place, or says in
  // `line` why not (without the option, which the set puts before it). An
  // output that is not written, with no failure of its own (the program
  // ended before its frame loop), is abandoned with its line and true.
  using Writer = std::function<bool(OutputFile& file, std::string& line)>;

  // `program` begins each line ("zentorix-capture"); lines go to `err`.
  OutputSet(std::string_view program, std::FILE* err);
  // An uncommitted output is abandoned; while an exception ends the run,
  // each says so first, in a line that needs no memory.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // A row for `option`; none when `path` is empty. Returns its file. The
  // writer is the plain commit until SetWriter gives another. `release`,
  // where given, lets go of what writes to the file (an encoder over its
  // stream) before a file that failed during the run is abandoned.
  OutputFile& Add(std::string_view option, const std::string& path);
  void SetWriter(std::string_view option, Writer writer, std::function<void()> release = {});

  // Two outputs on one file, or one on the run's `inputPath` (of
  // `inputOption`, may be empty): the line that says so.
  std::optional<std::string> Clash(std::string_view inputOption,
                                   const std::string& inputPath) const;
  // Opens every output in order. When one cannot be opened, says why and
  // returns the exit status (2 for a file that cannot be replaced whole, 3
  // otherwise), and nothing is written; else says each output's notice and
  // returns 0.
  int OpenAll();
  // Some output is the file or pipe open as descriptor `fd`.
  bool AnyIsFileOf(int fd) const;
  // Writes every output in order, after the failures during the run: a line
  // for each that is not written. Whether none failed.
  bool WriteAll();
  // Says `message` as one line of this program.
  void Report(const std::string& message) const;

 private:
  struct Row {
    std::string option;
    std::string path;
    OutputFile file;
    Writer writer;
    std::function<void()> release;
    std::string abandonedLine;  // said if an exception ends the run
  };
  Row* Find(std::string_view option);

  std::string program_;
  std::FILE* err_;
  std::deque<Row> rows_;  // an OutputFile does not move
};

}  // namespace frontend

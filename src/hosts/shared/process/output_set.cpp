/*
 * Takes a run's outputs from their options to finished files. Add makes the rows, and SetWriter
 * finds them by option, so it has to come after. Clash compares paths, OpenAll opens the files and
 * prepares the lines for a lost output, and WriteAll finishes each file through its row's writer.
 * A row with an empty path stays closed, and the later steps pass over it by asking IsOpen.
 */
#include "hosts/shared/process/output_set.h"

#include <exception>
#include <utility>

#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/standard_streams.h"

namespace frontend {

OutputSet::OutputSet(std::string_view program, std::FILE* err) : program_(program), err_(err) {}

OutputSet::~OutputSet() {
  // Without an exception in flight the rows' own destructors abandon their files, and no line is
  // said.
  if (std::uncaught_exceptions() == 0) return;
  for (const Row& row : rows_) {
    if (!row.file.IsOpen()) continue;
    std::fwrite(row.abandonedLine.data(), 1, row.abandonedLine.size(), err_);
  }
  std::fflush(err_);
}

OutputFile& OutputSet::Add(std::string_view option, const std::string& path) {
  // Growing a deque at its end leaves references to earlier rows valid, so callers may hold the
  // returned file while more are added.
  Row& row = rows_.emplace_back();
  row.option = option;
  row.path = path;
  row.writer = [](OutputFile& file, std::string& line) { return file.Commit(line); };
  return row.file;
}

OutputSet::Row* OutputSet::Find(std::string_view option) {
  for (Row& row : rows_) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

void OutputSet::SetWriter(std::string_view option, Writer writer, std::function<void()> release) {
  if (Row* row = Find(option)) {
    row->writer = std::move(writer);
    row->release = std::move(release);
  }
}

void OutputSet::Report(const std::string& message) const {
  WriteText(err_, program_ + ": " + message + "\n");
}

std::optional<std::string> OutputSet::Clash(std::string_view inputOption,
                                            const std::string& inputPath) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (row.path.empty()) continue;
    if (!inputPath.empty() && SameFile(inputPath, row.path)) {
      return row.option + ": " + Printable(row.path) + " is the " + std::string(inputOption) +
             " script";
    }
    // Looking only at earlier rows compares each pair once, and the message begins with the later
    // option.
    for (size_t k = 0; k < i; ++k) {
      if (!rows_[k].path.empty() && SameFile(rows_[k].path, row.path)) {
        return row.option + ": " + Printable(row.path) + " is the same file as " + rows_[k].option +
               " " + Printable(rows_[k].path);
      }
    }
  }
  return std::nullopt;
}

int OutputSet::OpenAll() {
  for (Row& row : rows_) {
    if (row.path.empty()) continue;
    std::string error;
    if (!row.file.Open(row.path, error)) {
      Report(row.option + ": " + error);
      const bool refused = row.file.Refused();
      // The run does not start: every other output says so too.
      for (Row& other : rows_) {
        // Rows not yet tried are abandoned too, which does nothing where no file is open.
        other.file.Abandon();
        if (&other == &row || other.path.empty()) continue;
        Report(other.option + ": " + Printable(other.path) +
               " not written: the run did not start, as " + row.option + " could not be opened");
      }
      return refused ? kExitRefused : kExitNotWritten;
    }
  }
  // A loop of its own, so that no notice is said for a run that a later row keeps from starting.
  for (Row& row : rows_) {
    if (!row.file.IsOpen()) continue;
    if (!row.file.Notice().empty()) Report(row.option + ": " + row.file.Notice());
    // A second stop signal ends the process at once: each output not yet
    // in place then says so.
    row.file.SetLineIfLost(program_ + ": " + LostText(row.option, row.file));
    // Unlike the line above, which gets its reason and line end when it is told, this one is
    // complete, as the destructor writes it unchanged.
    row.abandonedLine =
        program_ + ": " + LostText(row.option, row.file) + ": the run was abandoned\n";
  }
  return 0;
}

bool OutputSet::AnyIsFileOf(int fd) const {
  for (const Row& row : rows_) {
    if (row.file.IsOpen() && row.file.IsFileOf(fd)) return true;
  }
  return false;
}

bool OutputSet::WriteAll() {
  bool written = true;
  for (Row& row : rows_) {
    if (!row.file.IsOpen()) continue;
    std::string line;
    // Failed while the run went on (a full disk): nothing more is written.
    const bool failedBefore = row.file.Failed();
    // Has to precede Commit, which closes the stream of a failed file.
    if (failedBefore && row.release) row.release();
    const bool ok = !failedBefore && row.writer(row.file, line);
    if (failedBefore) row.file.Commit(line);  // which fails, in the failure's own words
    row.file.Abandon();
    // Tests the line rather than `ok`: a writer may return true and still have something to say.
    if (!line.empty()) Report(row.option + ": " + line);
    // The writer has already run by here, so an earlier failure doesn't keep later outputs from
    // being written.
    written = written && ok;
  }
  return written;
}

}  // namespace frontend

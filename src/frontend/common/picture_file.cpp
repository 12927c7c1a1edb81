// A picture into an output file, through whichever PNG writer the build has.
#include "frontend/common/message_text.h"
#include "frontend/common/output_file.h"
#include "frontend/common/picture.h"

namespace frontend {

bool CommitPng(OutputFile& file, const Picture& picture, const uint32_t (&palette)[16],
               std::string& error) {
  if (!WritePng(file.Stream(), picture, palette, error)) {
    file.Abandon();
    error = "cannot write " + Printable(file.Path()) + ": " + error;
    return false;
  }
  return file.Commit(error);
}

}  // namespace frontend

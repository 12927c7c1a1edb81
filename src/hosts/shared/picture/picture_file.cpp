// A picture into a stream or an output file, through whichever PNG encoder
// the build has.
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/process/output_file.h"

namespace frontend {

bool WritePng(std::FILE* out, const Picture& picture, const uint32_t (&palette)[16],
              std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.indices.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    error = "no picture to write";
    return false;
  }
  return EncodePng(out, picture, palette, error);
}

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

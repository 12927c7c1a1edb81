/*
 * Picks the folder from the environment, or asks the system on Windows; a failure gives an empty
 * string with `ec` set.
 */
#include "hosts/shared/process/temporary_folder.h"

#include <cstdlib>
#include <filesystem>

namespace frontend {

std::string TemporaryFolder(std::error_code& ec) {
  ec.clear();
#ifndef _WIN32
  std::string folder = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      folder = value;
      break;
    }
  }
  // A regular file gives false with `ec` still clear, so the error is made here; later variables
  // are not tried.
  if (!std::filesystem::is_directory(folder, ec) && !ec) {
    ec = std::make_error_code(std::errc::not_a_directory);
  }
  return ec ? std::string() : folder;
#else
  return std::filesystem::temp_directory_path(ec).string();
#endif
}

}  // namespace frontend

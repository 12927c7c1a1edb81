// The folder for the process's temporary files: the copy of a piped script.
#pragma once

#include <string>
#include <system_error>

namespace frontend {

// As std::filesystem::temp_directory_path, except that a variable set to
// nothing (TMPDIR=) counts as unset, as the shell and other programs take
// it: TMPDIR, TMP, TEMP or TEMPDIR, the first that holds a name, else /tmp
// (on Windows the system's own choice). `ec` is set where that is no folder.
std::string TemporaryFolder(std::error_code& ec);

}  // namespace frontend

// Between the programs' text, which is UTF-8 throughout, and Windows' own,
// which is UTF-16: every path reaches the system through its wide calls, so
// that any name a user's files have can be read and written, whatever the
// ANSI code page, and a path of any length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace frontend {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The path as the wide calls take it: as given while it is short; made
// absolute under \\?\ (\\?\UNC\ for a share) once it nears MAX_PATH, where
// the calls would otherwise stop.
std::wstring SystemPath(const std::string& path);

// The path made absolute as Windows resolves names: . and .. taken out, /
// made \, trailing dots and spaces dropped. Empty when it cannot be.
std::wstring FullPath(const std::string& path);

// For a program started with no console (from Explorer or a shortcut):
// the text WriteText gives standard output and error is kept from now on,
// for ShowHeldText.
void HoldTextForMessageBox();
// Shows the text kept, if any, in a message box titled `title`, as a
// Windows program without a console speaks: with an error's icon when
// `failed`. It waits until the box is closed.
void ShowHeldText(const std::string& title, bool failed);

// The command line's arguments after the program's name, in UTF-8, from
// the wide command line; "/?", "-?", "/h" and "/help" before any "--" ask
// for the help, as --help.
std::vector<std::string> CommandLineArguments();

// Opens `path` to read (as _open with _O_RDONLY): -1 with errno set when it
// cannot be; a directory gives EISDIR.
int OpenToRead(const std::string& path);

// The words for a system error code, in one line, in UTF-8: the project's
// own for the causes a user meets most ("the disk is full", "it is being
// used by another program"), the system's text for the rest.
std::string SystemErrorText(unsigned long code);
// The same for the calling thread's last error.
std::string LastErrorText();
// Whether the volume that holds `path` (a file or its folder) has no room
// left: the C library reports a full disk as EINVAL when a write took
// none of its bytes, with no error of the system's.
bool VolumeIsFull(const std::string& path);

}  // namespace frontend

// The name of a new output file while it is written beside its target, where
// it has one: ".zentorix-new.<pid>.<n>.<target's name>", a name of this
// program's own. A later run writing that same target removes such a file
// only when it is of that form, for that target, and its writer has ended.
// Whether the writer has ended is told by something the writer holds as long
// as it lives (on POSIX an exclusive lock on the file; each platform answers
// for itself), never by the process id alone: a writer in another PID
// namespace or on another host that shares the folder has an id that means
// nothing here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frontend {

// The longest file name the file systems take.
constexpr size_t kMaxFileName = 255;

// The name of a new file for a target named `base`, written by process `pid`;
// random bits keep two new files of one process apart. No longer than the
// target's own name where that is long, so that any name that can be written
// can be replaced.
std::string NewFileName(long pid, std::string_view base);

// Whether `name` is a name NewFileName gives for `base`.
bool IsNewFileNameFor(std::string_view name, std::string_view base);

// The name under which a finished new file is kept beside a target named
// `base` when it cannot take the target's name: "session.mouse" gives
// "session-kept.mouse" for `n` 1 and "session-kept-2.mouse" for 2, a name
// without an extension "NAME-kept" (a name's leading dot starts none). The
// caller tries n = 1, 2, ... until a name is free: a kept file never
// replaces anything. No longer than the longest file name.
std::string KeptFileName(std::string_view base, int n);

}  // namespace frontend

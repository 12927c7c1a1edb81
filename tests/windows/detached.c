/* detached.exe PROGRAM [ARGUMENTS]: starts the program as Explorer or a
   shortcut does, with no console and no standard handles, waits for it and
   exits with its exit status. */
#include <wchar.h>
#include <windows.h>

int wmain(void) {
  /* The command line after this program's own name, as it was given. */
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    line = wcschr(line + 1, L'"');
    if (line == NULL) return 2;
    ++line;
  } else {
    while (*line != L'\0' && *line != L' ') ++line;
  }
  while (*line == L' ') ++line;
  if (*line == L'\0') return 2;
  wchar_t* command = _wcsdup(line);
  STARTUPINFOW startup = {sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES; /* all three null */
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup,
                      &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}

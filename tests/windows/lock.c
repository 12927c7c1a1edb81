/* lock.exe FILE SHARE SECONDS: another program holding FILE open for
   SECONDS, sharing it as SHARE says ("-" nothing, or any of r, w, d: read,
   write, delete), as an editor, a viewer or a virus scanner may. It says
   "held" on standard output once the file is open. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    fputs("usage: lock.exe FILE SHARE SECONDS\n", stderr);
    return 2;
  }
  DWORD share = 0;
  if (wcschr(argv[2], L'r') != NULL) share |= FILE_SHARE_READ;
  if (wcschr(argv[2], L'w') != NULL) share |= FILE_SHARE_WRITE;
  if (wcschr(argv[2], L'd') != NULL) share |= FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "lock.exe: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  puts("held");
  fflush(stdout);
  Sleep((DWORD)(_wtof(argv[3]) * 1000));
  CloseHandle(file);
  return 0;
}

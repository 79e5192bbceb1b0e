// Directory: the names of the directory entries that match a file
// pattern, one per call, through the DOS find-first/find-next services.
#pragma once

// The size of the name arrays that the callers pass.
constexpr int DirectoryNameSize = 80;

// The module's start-up, run once before the viewer starts: empties the
// module's transfer area, so that no search is in progress (FindNext returns
// false until a FindFirst succeeds).
void DirectoryStartUp();

// Starts a search for the NUL-terminated pattern (drive, path and a name with
// the wildcards ? and *); hidden and system files and subdirectories are
// reported too. On success puts the first name, NUL-terminated, in name and
// returns true; on failure returns false and leaves name as it was.
bool FindFirst(const char* pattern, char (&name)[DirectoryNameSize]);

// The next name of the search begun by the last FindFirst; pattern is not
// used. False once the search has no more names, and on every call after.
bool FindNext(const char* pattern, char (&name)[DirectoryNameSize]);

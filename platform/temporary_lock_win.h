#pragma once
// The lock a writer holds on its temporary file for as long as the file exists (Windows): a byte
// far beyond any real end of file, so that it never stands in the way of reading the file. The
// system drops it when the writer's process ends, however it ends, so a temporary file that
// can be locked has no writer any more.

#include <windows.h>

namespace sorrelin::platform {

inline bool lockTemporary(HANDLE file) {
    OVERLAPPED where{};
    where.Offset = 0;
    where.OffsetHigh = 0x7FFFFFFF;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) !=
           0;
}

}  // namespace sorrelin::platform

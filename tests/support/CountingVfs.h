#pragma once
// A file system shim for tests: it passes every call on to SQLite's default
// file system and counts the flushes (xSync) of each database's WAL file, so
// that a test can tell whether a commit reached the disk before a call returned.
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qxd::test {

namespace countingvfs {

inline std::mutex flushesMutex;
inline std::map<std::string, int> flushes; // by WAL file name
inline std::atomic<int> flushDelayMs { 0 }; // a slow disk, for flushes that overlap
inline sqlite3_vfs* realVfs = nullptr;
inline sqlite3_vfs countingVfs;
inline sqlite3_io_methods countingMethods;

// Our file object, followed in memory by the real file's.
struct CountingFile {
    sqlite3_file base;
    const char* wal; // the WAL file's name (valid until closed); null for other files
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
inline CountingFile* counting(sqlite3_file* file)
{
    return reinterpret_cast<CountingFile*>(file);
}
inline sqlite3_file* real(sqlite3_file* file)
{
    return counting(file)->real();
}

inline int countingSync(sqlite3_file* file, int flags)
{
    if (counting(file)->wal) {
        std::lock_guard lock(flushesMutex);
        ++flushes[counting(file)->wal];
    }
    if (const int delay = flushDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return real(file)->pMethods->xSync(real(file), flags);
}

inline int countingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    CountingFile* ours = counting(file);
    ours->base.pMethods = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, ours->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    ours->wal = (flags & SQLITE_OPEN_WAL) != 0 ? name : nullptr;
    // The real methods, with the sync counted and every call passed on.
    static bool made = false; // first opened under SQLite's own open mutex
    if (!made) {
        const sqlite3_io_methods* m = ours->real()->pMethods;
        countingMethods = *m;
        countingMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        countingMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        countingMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        countingMethods.xTruncate
            = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
        countingMethods.xSync = countingSync;
        countingMethods.xFileSize
            = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
        countingMethods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        countingMethods.xUnlock
            = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        countingMethods.xCheckReservedLock
            = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        countingMethods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        countingMethods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        countingMethods.xDeviceCharacteristics
            = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        countingMethods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), r, s, e, p);
        };
        countingMethods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        countingMethods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        countingMethods.xShmUnmap
            = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        countingMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        countingMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        made = true;
    }
    ours->base.pMethods = &countingMethods;
    return SQLITE_OK;
}

} // namespace countingvfs

// Registers the shim as the default file system, over the real one; once.
inline void installCountingVfs()
{
    using namespace countingvfs;
    if (realVfs)
        return;
    realVfs = sqlite3_vfs_find(nullptr);
    countingVfs = *realVfs;
    countingVfs.zName = "counting";
    countingVfs.szOsFile = int(sizeof(CountingFile)) + realVfs->szOsFile;
    countingVfs.xOpen = countingOpen;
    sqlite3_vfs_register(&countingVfs, 1);
}

// Flushes so far of the WAL of the database at `databasePath`.
inline int walFlushes(const QString& databasePath)
{
    std::lock_guard lock(countingvfs::flushesMutex);
    const auto found = countingvfs::flushes.find((databasePath + QStringLiteral("-wal")).toStdString());
    return found == countingvfs::flushes.end() ? 0 : found->second;
}

} // namespace qxd::test

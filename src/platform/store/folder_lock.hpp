#pragma once
// One running game per data folder.
#include <memory>
#include <string>

namespace chomp {

// Holds a data folder for the game that runs on it: an exclusive advisory lock on
// DIR/chomp.lock, which the kernel releases when the process ends, however it ends. The
// command line's prefs do not take it: they go through the store's own locking, which
// serialises their writes with the game's.
class FolderLock {
public:
    // Null, with `why` set, when another process holds the folder or the lock file cannot
    // be made.
    static std::unique_ptr<FolderLock> take(const std::string& dir, std::string& why);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace chomp

/*
 * Ties an flock on a file in the data folder to the life of the returned object: the descriptor
 * stays open inside it, and closing it gives the lock up.
 */
#include "platform/store/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace chomp {

std::unique_ptr<FolderLock> FolderLock::take(const std::string& dir, std::string& why) {
    const std::string file = (std::filesystem::path(dir) / "chomp.lock").string();
    // A FIFO at this path cannot stall the open (O_NONBLOCK), a symlink fails it (O_NOFOLLOW), and
    // programs started later do not inherit the lock (O_CLOEXEC).
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = "cannot make " + file + ": " + std::strerror(errno);
        return nullptr;
    }
#ifndef __EMSCRIPTEN__  // a page has one game; its storage is locked by the browser
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        why = errno == EWOULDBLOCK ? "another game is running on the data folder " + dir
                                   : "cannot lock " + file + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
#endif
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace chomp

#include "platform/core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace chomp {

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    std::string temp = path + ".partial-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the result gets the usual permissions, and its owner
    // can always read it back (the browser's file system starts with a mask of 0777).
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, (0666 & ~mask) | 0600);
    auto fail = [&] {
        why = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return fail();
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) return fail();
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace chomp

/*
 * Reads and writes files through POSIX descriptors, reporting failure by return value and a short
 * reason in `why`. Reading takes bytes only from regular files and within a limit. Named output is
 * sorted by what stands at the path: regular files and new names go through a temporary file and a
 * rename, while character devices and FIFOs get the bytes straight through writeAll. Files that
 * grow are opened once and the descriptor is handed to the caller, who owns it. Types are tested
 * on the open descriptor where there is one, so the answer concerns the very file being used.
 */
#include "platform/core/files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace chomp {

namespace {

const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}

// Closes the descriptor on every early return; a negative one is left alone, so a failed open
// needs no special case.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes to something that is not a regular file: opened without creating or truncating it,
// and without waiting for a reader.
bool writeDirect(const std::string& path, std::string_view bytes, std::string& why) {
    // With O_NONBLOCK, opening a FIFO for writing fails at once with ENXIO when nobody reads it,
    // instead of waiting for a reader.
    Fd f{::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        why = errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno);
        return false;
    }
    // Blocking mode comes back for the writes: a full pipe then makes write wait, where it would
    // otherwise fail with EAGAIN, which writeAll takes as an error.
    int flags = fcntl(f.fd, F_GETFL);
    if (flags >= 0) fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!writeAll(f.fd, bytes, why)) return false;
    // Ownership leaves the guard before the explicit close, so the result of close can be checked
    // and the descriptor is not closed twice.
    int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Where a link points, relative to its own folder; empty when it cannot be read.
std::string linkTarget(const std::string& link) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the length comes from its result. A link "out/a.txt"
    // holding "b.txt" gives "out/b.txt"; a link without a slash in its name keeps its target as it
    // stands.
    std::string target(buf, size_t(n));
    if (target[0] != '/' && link.find('/') != std::string::npos)
        target = link.substr(0, link.rfind('/') + 1) + target;
    return target;
}

}  // namespace

std::string outputFileProblem(const std::string& path);

FileRead readBoundedFile(const std::string& path, size_t maxBytes, std::string& out,
                         std::string& why) {
    out.clear();
    // O_NONBLOCK lets the open of a FIFO return without a writer, so that the type check below can
    // refuse it.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        why = std::strerror(errno);
        return FileRead::Refused;
    }
    struct stat st {};
    if (fstat(f.fd, &st) != 0) {
        why = std::strerror(errno);
        return FileRead::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string(kindOf(st.st_mode)) + ", not a regular file";
        return FileRead::Refused;
    }
    auto tooLarge = [&] {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        out.clear();
        return FileRead::Refused;
    };
    if (uintmax_t(st.st_size) > maxBytes) return tooLarge();
    out.resize(size_t(st.st_size));
    size_t done = 0;
    // One byte past the size seen, so a file that grows while read is caught.
    for (;;) {
        // The buffer is full, so one more byte is asked for to find the end. With a limit of 10
        // and a file of 10 bytes, the size becomes 11 and read returns 0, which ends the loop; had
        // the file grown, the 11th byte would fill the buffer and the next pass would refuse it.
        if (done == out.size()) {
            if (out.size() > maxBytes) return tooLarge();
            out.resize(out.size() + 1);
        }
        ssize_t n = ::read(f.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            out.clear();
            return FileRead::Refused;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    out.resize(done);
    if (done > maxBytes) return tooLarge();
    return FileRead::Ok;
}

bool writeAll(int fd, std::string_view bytes, std::string& why) {
    // A short write moves `done` on: if 4 of 10 bytes are taken, the next call offers 6 from
    // offset 4. Empty input succeeds without a call.
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            why = std::strerror(n == 0 ? ENOSPC : errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    // The temporary file sits in the same folder because rename cannot cross file systems; mkstemp
    // replaces the X's in place.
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
    // Only for failures while `fd` is open; from the close on, the branches remove the temporary
    // file themselves.
    auto fail = [&] {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(fd, bytes, why)) return fail();
    // Synced before the rename, so that the name does not come to stand for data that has not
    // reached the disk.
    if (::fsync(fd) != 0) {
        why = std::strerror(errno);
        return fail();
    }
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

bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& why) {
    if (path == "-") return writeAll(STDOUT_FILENO, bytes, why);
    struct stat st {};
    // lstat looks at the link itself, which a rename onto `path` would replace.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = std::strerror(errno);
            return false;
        }
        return writeWholeFile(path, bytes, why);
    }
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        // stat overwrites `st` with the target's data, so the type tests below judge the target,
        // and the resolved path makes the rename replace the target rather than the link.
        if (::stat(path.c_str(), &st) == 0 && ::realpath(path.c_str(), resolved)) {
            target = resolved;
        } else {
            // A link to a file not yet made: the file is made where the link points.
            target = linkTarget(path);
            if (target.empty() || !outputFileProblem(target).empty()) {
                why = "a link to nothing";
                return false;
            }
            return writeWholeFile(target, bytes, why);
        }
    }
    if (S_ISREG(st.st_mode)) return writeWholeFile(target, bytes, why);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeDirect(target, bytes, why);
    why = std::string(kindOf(st.st_mode)) + ", not a file to write";
    return false;
}

// Nothing is opened or created here, so a FIFO passes even without a reader; that shows only on
// opening.
std::string outputFileProblem(const std::string& path) {
    if (path == "-") return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return {};
        return std::string(kindOf(st.st_mode)) + ", not a file to write";
    }
    if (::lstat(path.c_str(), &st) == 0) {
        std::string target = linkTarget(path);
        struct stat t {};
        // A target that lstat finds although stat could not follow the link, such as a second
        // broken link, is refused.
        if (target.empty() || ::lstat(target.c_str(), &t) == 0) return "a link to nothing";
        return outputFileProblem(target);
    }
    // The trailing slash is kept so that "/a" gives "/" and not an empty name; "out/a.png" gives
    // "out/".
    std::string dir =
        path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no folder " + dir;
    return {};
}

int openAppendFile(const std::string& path, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                    0644);
    if (fd < 0) {
        why = errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        why = std::string(kindOf(st.st_mode)) + ", not a file to write";
        ::close(fd);
        return -1;
    }
    // As in writeDirect, non-blocking mode serves only the open; the caller's later writes wait
    // for a slow reader.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace chomp

/*
 * Reads a file into memory under a size limit and words the outcome for messages. OpenRegularFile
 * sorts out what stands at the path; only a regular file goes on to the size check and the read
 * loop. Past that point the descriptor is closed on every path, and a failure leaves the output
 * empty.
 */
#include "platform/storage/bounded_read.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace snow {

ReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, Links links) {
    out.clear();
    const OpenedFile file = OpenRegularFile(path, OpenFor::Reading, links);
    switch (file.kind) {
    case FileKind::Regular:
        break;
    case FileKind::Missing:
        return ReadStatus::Missing;
    case FileKind::Link:
        return ReadStatus::Link;
    case FileKind::Unopenable:
        return ReadStatus::Unreadable;
    default:
        return ReadStatus::NotRegular;
    }
    const int fd = file.fd;
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    if (::fstat(fd, &st) != 0) {
        status = ReadStatus::Unreadable;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        status = ReadStatus::TooLarge;
    }
    if (status == ReadStatus::Ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // The size is checked again while reading: a file that grows after the stat stops at the bound.
        while (status == ReadStatus::Ok) {
            // A full buffer does not prove the end of the file. At the limit a one-byte probe
            // decides: a byte means too large, none means the file fits exactly.
            if (done == out.size()) {
                if (out.size() >= maxBytes) {
                    char probe = 0;
                    ssize_t more = ::read(fd, &probe, 1);
                    status = more > 0 ? ReadStatus::TooLarge : more < 0 ? ReadStatus::Unreadable : status;
                    break;
                }
                // With a limit of 10000 and a full buffer of 9000, this grows to 10000, not 13096.
                out.resize(std::min(maxBytes, out.size() + 4096));
            }
            ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                status = ReadStatus::Unreadable;
            } else if (n == 0) {
                break;
            } else {
                done += static_cast<size_t>(n);
            }
        }
        // Cuts off the unused tail, left by the growth above or by a file that shrank after the
        // stat.
        out.resize(done);
    }
    ::close(fd);
    if (status != ReadStatus::Ok) {
        out.clear();
    }
    return status;
}

std::string ReadStatusText(ReadStatus status, size_t maxBytes) {
    switch (status) {
    case ReadStatus::Ok:
        return "was read";
    case ReadStatus::Missing:
        return "does not exist";
    case ReadStatus::Link:
        return FileKindText(FileKind::Link);
    case ReadStatus::NotRegular:
        return "is not a regular file";
    case ReadStatus::TooLarge:
        // 4194304 reads as "4 MiB", while 5000 is no whole number of MiB and is given in bytes.
        return maxBytes % (1024 * 1024) == 0 ? "is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB"
                                             : "is larger than " + std::to_string(maxBytes) + " bytes";
    case ReadStatus::Unreadable:
        break;
    }
    return "cannot be read";
}

} // namespace snow

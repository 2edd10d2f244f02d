/*
 * Backs an output stream with a file descriptor and a fixed buffer. OutputFile::Open either hands
 * a regular file's descriptor to a new stream or puts the refusal into words. From then on
 * overflow, sync and the destructor all empty the buffer through Drain. The first error sticks,
 * and every later flush reports it again.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/diagnostics/shown_text.h"
#include "platform/storage/regular_file.h"

namespace snow {

DescriptorBuffer::DescriptorBuffer(int fd) : m_fd(fd) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

// An error in this last write can no longer be asked for; flush and read Error() before
// destroying.
DescriptorBuffer::~DescriptorBuffer() {
    Drain();
    ::close(m_fd);
}

bool DescriptorBuffer::Drain() {
    const char* at = pbase();
    const char* end = pptr();
    // After a failure nothing more is written: what follows would leave a gap that reads as a whole file.
    while (m_error == 0 && at < end) {
        const ssize_t n = ::write(m_fd, at, static_cast<size_t>(end - at));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so ENOSPC stands in for it.
            m_error = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
    }
    // Emptied after a failure too: the unwritten bytes are dropped.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) {
        errno = m_error;
        return traits_type::eof();
    }
    // `c` is the character that found the buffer full; it takes the first place now free.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    if (Drain()) {
        return 0;
    }
    errno = m_error;
    return -1;
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, const std::string& what, std::string& error) {
    const OpenedFile file = OpenRegularFile(path, OpenFor::Writing, Links::Refuse);
    if (file.kind == FileKind::Regular) {
        error.clear();
        return std::make_unique<OutputFile>(file.fd);
    }
    error = file.kind == FileKind::Unopenable
                ? "cannot write " + what + " " + ShownText(path) + " (" + std::strerror(file.error) + ")"
                : what + " " + ShownText(path) + " " + FileKindText(file.kind) +
                      "; name a regular file or a new one in an existing folder";
    return nullptr;
}

} // namespace snow

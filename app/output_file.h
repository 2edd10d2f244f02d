#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace snow {

/// A stream buffer writing to a descriptor it owns, so that what is written goes to the very file that was checked
/// when it was opened. A write the system refuses keeps its errno (`Error`) and fails the stream.
class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    [[nodiscard]] int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    // Small enough that a write that fails is noticed soon, as a stdio buffer would be.
    std::array<char, 8 * 1024> m_buffer{};
};

/// A file the player names for the game to write (the trace, the record).
class OutputFile final : public std::ostream {
public:
    /// Opens `path` for writing: a regular file there is emptied, a new one made in an existing folder. Anything
    /// else (a symlink, which is never followed, a FIFO, which would block the start until it had a reader, a
    /// device, a folder) is refused before anything is written: null, and `error` is one line naming the file
    /// (`what` says which: "the trace file").
    static std::unique_ptr<OutputFile> Open(const std::string& path, const std::string& what, std::string& error);

    explicit OutputFile(int fd) : std::ostream(&m_buffer), m_buffer(fd) {}
    /// The errno of the first write that failed, 0 while every write landed.
    [[nodiscard]] int Error() const { return m_buffer.Error(); }

private:
    DescriptorBuffer m_buffer;
};

} // namespace snow

/*
 * Tests OpenRegularFile, which opens a path for reading or writing and reports what kind of thing
 * stood there. Small makers put a file, link, FIFO, folder or device at a name, and one
 * parameterised test checks the kind, the descriptor and that nothing was disturbed. Two more
 * tests cover a missing folder and a FIFO that already has a reader.
 */
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/storage/regular_file.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

/// Closes a descriptor at the end of a test, whatever it asserted.
struct Closed {
    int fd;
    // A refused open leaves fd at -1, and there is then nothing to close.
    ~Closed() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

struct KindCase : NamedCase {
    /// Makes what stands at `at`; false when this machine does not let the test make it.
    bool (*make)(const std::string& at, const std::string& target);
    // Whether a link at the name is followed to its target or reported as a link.
    Links links;
    OpenFor purpose;
    FileKind kind;
};

// Leaves the name empty, which is Missing to a reader and a new file to a writer.
bool Nothing(const std::string&, const std::string&) { return true; }
bool AFile(const std::string& at, const std::string&) {
    WriteFile(at, "old content");
    return true;
}
bool ALink(const std::string& at, const std::string& target) {
    fs::create_symlink(target, at);
    return true;
}
bool AFifo(const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600) == 0; }
bool AFolder(const std::string& at, const std::string&) { return fs::create_directory(at); }
// Making a device node usually needs extra rights. Where they are lacking this returns false and
// the case is skipped.
bool ADevice(const std::string& at, const std::string&) {
    return ::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

class RegularFileOpen : public testing::TestWithParam<KindCase> {};

// Only a regular file (or, to write, a new one) is ever opened for use; whatever else stands there is named, left
// as it was, and never waited on.
TEST_P(RegularFileOpen, OpensOnlyARegularFile) {
    const KindCase& c = GetParam();
    const std::string dir = FreshTestDir();
    const std::string target = dir + "/target";
    WriteFile(target, "the target");
    const std::string at = dir + "/name";
    if (!c.make(at, target)) {
        GTEST_SKIP() << "cannot make a " << c.name << " here";
    }
    // Taken without following links, so a planted link counts as a link. An empty name gives
    // not_found, which must also still hold after a failed read.
    const fs::file_type planted = fs::symlink_status(at).type();
    const OpenedFile file = OpenRegularFile(at, c.purpose, c.links);
    Closed closed{file.fd};
    EXPECT_EQ(file.kind, c.kind) << FileKindText(file.kind, file.error);
    // A descriptor comes back for a regular file and for no other kind.
    EXPECT_EQ(file.fd >= 0, c.kind == FileKind::Regular);
    // Holds for every row, since the target is written each time even when nothing links to it.
    EXPECT_EQ(ReadFile(target), "the target") << "nothing written through a link";
    if (file.fd >= 0) {
        EXPECT_EQ(::fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "a regular file is read and written blocking";
        // The descriptor must not pass to a program started later by exec.
        EXPECT_NE(::fcntl(file.fd, F_GETFD) & FD_CLOEXEC, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(file.fd, &st), 0);
        // The planted file and the link's target both have content, so size 0 means the open
        // emptied or created the file. That is right for writing, while reading must leave the
        // content there.
        EXPECT_EQ(st.st_size == 0, c.purpose == OpenFor::Writing) << "emptied only to be written";
    } else {
        EXPECT_EQ(fs::symlink_status(at).type(), planted) << "what stood there is left as it was";
    }
}

constexpr Links kFollow = Links::Follow;
constexpr Links kRefuse = Links::Refuse;
constexpr OpenFor kRead = OpenFor::Reading;
constexpr OpenFor kWrite = OpenFor::Writing;

// Each kind of obstacle is tried for both reading and writing, because an open can fail or wait
// differently in the two directions. Following a link is tried for reading only, where the regular
// target is what gets opened.
INSTANTIATE_TEST_SUITE_P(
    , RegularFileOpen,
    testing::Values(KindCase{{"ReadAFile"}, &AFile, kRefuse, kRead, FileKind::Regular},
                    KindCase{{"WriteAFile"}, &AFile, kRefuse, kWrite, FileKind::Regular},
                    KindCase{{"ReadNothing"}, &Nothing, kRefuse, kRead, FileKind::Missing},
                    KindCase{{"WriteANewFile"}, &Nothing, kRefuse, kWrite, FileKind::Regular},
                    KindCase{{"ReadALinkFollowed"}, &ALink, kFollow, kRead, FileKind::Regular},
                    KindCase{{"ReadALinkRefused"}, &ALink, kRefuse, kRead, FileKind::Link},
                    KindCase{{"WriteALinkRefused"}, &ALink, kRefuse, kWrite, FileKind::Link},
                    KindCase{{"ReadAFifo"}, &AFifo, kRefuse, kRead, FileKind::Fifo},
                    KindCase{{"WriteAFifo"}, &AFifo, kRefuse, kWrite, FileKind::Fifo},
                    KindCase{{"ReadAFolder"}, &AFolder, kRefuse, kRead, FileKind::Folder},
                    KindCase{{"WriteAFolder"}, &AFolder, kRefuse, kWrite, FileKind::Folder},
                    KindCase{{"ReadADevice"}, &ADevice, kRefuse, kRead, FileKind::Device},
                    KindCase{{"WriteADevice"}, &ADevice, kRefuse, kWrite, FileKind::Device}),
    CaseName{});

// A new file needs its folder; the reason is the system's.
TEST(RegularFile, ANewFileInAMissingFolderCannotBeOpened) {
    const OpenedFile file = OpenRegularFile(FreshTestDir() + "/none/new", OpenFor::Writing, Links::Refuse);
    EXPECT_EQ(file.kind, FileKind::Unopenable);
    EXPECT_EQ(file.fd, -1);
    EXPECT_NE(FileKindText(file.kind, file.error).find("No such file"), std::string::npos);
}

// A FIFO that has a reader at its other end would open without waiting; it is refused all the same.
TEST(RegularFile, AFifoWithSomeoneAtTheOtherEndIsRefusedToo) {
    const std::string fifo = FreshTestDir() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened non-blocking so that it returns without waiting for a writer. It has to come first:
    // without a reader, a non-blocking open for writing fails by itself, and the refusal would not
    // prove that the kind was checked.
    Closed reader{::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)};
    ASSERT_GE(reader.fd, 0);
    const OpenedFile file = OpenRegularFile(fifo, OpenFor::Writing, Links::Follow);
    Closed closed{file.fd};
    EXPECT_EQ(file.kind, FileKind::Fifo);
    EXPECT_EQ(file.fd, -1);
}

} // namespace
} // namespace snow::test

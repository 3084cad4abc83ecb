/*
 * Checks that readRegularFile hands back the bytes of a plain file and refuses other paths with a
 * stated reason, and that notRegularFile agrees with it. Each test builds its files in its own
 * QTemporaryDir, so nothing carries over. One test runs a table of path kinds while a PipeWatch
 * stands by; the other moves the size limit around the length of a file.
 */
#include "regular_file.h"

#include "special_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// An ASSERT returns from this helper only: the test is marked failed, but its caller goes on.
// WriteOnly truncates, so an existing file can be written again.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(RegularFile, OnlyARegularFileOrALinkToOneIsRead)
{
    if (!UnixSpecialFiles)
        GTEST_SKIP() << NoUnixSpecialFiles;
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(name); };
    writeFile(at("settings.txt"), "10 5 -0.8\r\n");
    ASSERT_TRUE(QFile::link(at("settings.txt"), at("link-to-file")));
    ASSERT_TRUE(makePipe(at("pipe")));
    ASSERT_TRUE(QFile::link(at("pipe"), at("link-to-pipe")));
    ASSERT_TRUE(QFile::link(EndlessDevice, at("link-to-device")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The link exists but its target is never made, and the table expects the same answer as for a
    // path with nothing there.
    ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling-link")));

    const QString notRegular = "it is not a regular file (a device, a pipe or a socket)";
    struct Case {
        QString path;
        QByteArray bytes;
        QString problem;
        bool missing;
    };
    const Case cases[] = {
        {at("settings.txt"), "10 5 -0.8\r\n", "", false},
        {at("link-to-file"), "10 5 -0.8\r\n", "", false},
        {at("pipe"), "", notRegular, false},
        {at("link-to-pipe"), "", notRegular, false},
        {EndlessDevice, "", notRegular, false},
        {at("link-to-device"), "", notRegular, false},
        {at("folder"), "", "it is a folder, not a file", false},
        {at("nowhere"), "", "it does not exist", true},
        {at("dangling-link"), "", "it does not exist", true},
    };
    // A reader that opened the pipe would wait there for a writer; the watch lets it go.
    PipeWatch watch(at("pipe"), 3s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileBytes read = readRegularFile(c.path, 1024);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.missing, c.missing);
        EXPECT_FALSE(read.tooLarge);
        // Nothing there is no reason to refuse writing a file there.
        EXPECT_EQ(notRegularFile(c.path), c.missing ? QString() : c.problem);
    }
    // Still false after the loop: no reader had to be let go from the pipe.
    EXPECT_FALSE(watch.releasedAReader());
}

TEST(RegularFile, TheLimitCountsTheBytesRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    const QByteArray bytes(200000, 'x'); // several reads' worth
    writeFile(path, bytes);

    // The limit is inclusive: 200000 bytes pass a limit of 200000.
    const FileBytes whole = readRegularFile(path, bytes.size());
    EXPECT_TRUE(whole.problem.isEmpty());
    EXPECT_EQ(whole.bytes, bytes);

    // One byte less and the read is refused as a whole: the message quotes the limit, 199999, and
    // no partial content comes back.
    const FileBytes cut = readRegularFile(path, bytes.size() - 1);
    EXPECT_TRUE(cut.tooLarge);
    EXPECT_EQ(cut.problem, "it holds more than 199999 bytes");
    EXPECT_TRUE(cut.bytes.isEmpty());

    // Zero bytes against a limit of zero still fit, so an empty file is no problem.
    writeFile(path, "");
    const FileBytes empty = readRegularFile(path, 0);
    EXPECT_TRUE(empty.problem.isEmpty());
    EXPECT_TRUE(empty.bytes.isEmpty());
}

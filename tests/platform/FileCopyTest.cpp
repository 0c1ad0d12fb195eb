/*
 * Checks copyFile on real files in a temporary directory: fresh and existing destinations, links,
 * and things that must be refused. Each test starts from the same source file, written by the
 * fixture, and compares whole contents afterwards. The refusal test also checks that a failed copy
 * leaves the source and the destinations as they were.
 */
#include "platform/FileCopy.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion leaves only this helper, not the calling test. The bytes reach the disk when
// the QFile is destroyed on return.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Larger than one copy block, so the blocks are joined in order.
        source_ = path("night.csv");
        payload_.resize((3 << 20) / 2);
        // The pattern repeats every 251 bytes. As 251 is prime, no power-of-two block size is a
        // multiple of it, and a swapped or repeated block changes the contents.
        for (qsizetype i = 0; i < payload_.size(); ++i)
            payload_[i] = char(i * 7 % 251);
        write(source_, payload_);
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
    QString source_;
    QByteArray payload_;
};

TEST_F(FileCopyTest, CopiesToANewFileAndReplacesARegularOne) {
    ASSERT_TRUE(copyFile(source_, path("copy.csv")).ok());
    EXPECT_EQ(readAll(path("copy.csv")), payload_);
    write(path("old.csv"), "old contents");
    ASSERT_TRUE(copyFile(source_, path("old.csv")).ok());
    EXPECT_EQ(readAll(path("old.csv")), payload_);
    // The three are night.csv, copy.csv and old.csv.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 3) << "no temporary file left";
}

TEST_F(FileCopyTest, ALinkToAFileReplacesTheFileItNames) {
    write(path("target.csv"), "old");
    ASSERT_TRUE(QFile::link(path("target.csv"), path("link.csv")));
    ASSERT_TRUE(copyFile(source_, path("link.csv")).ok());
    EXPECT_EQ(readAll(path("target.csv")), payload_);
    EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
}

TEST_F(FileCopyTest, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    // A plain open of a FIFO waits for the other end, so a copy that opened it before checking its
    // type could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    const struct {
        QString source, destination;
        FileCopyError error;
    } cases[] = {
        {source_, path("folder"), FileCopyError::destinationNotAFile},
        {source_, path("pipe"), FileCopyError::destinationNotAFile},
        {source_, path("dangling"), FileCopyError::destinationNotAFile},
        {source_, "/dev/null", FileCopyError::destinationNotAFile},
        {path("missing.csv"), path("copy.csv"), FileCopyError::sourceMissing},
        {path("pipe"), path("copy.csv"), FileCopyError::sourceMissing},
        {source_, source_, FileCopyError::sameFile},
        {source_, path("no-such-folder/copy.csv"), FileCopyError::writeFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copyFile(c.source, c.destination).error, c.error) << c.destination.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
    EXPECT_FALSE(QFileInfo::exists(path("copy.csv")));
    EXPECT_EQ(readAll(source_), payload_);
}
} // namespace

/*
 * Drives AppLogger against a real file in a temporary directory and checks the bytes it leaves
 * there. Most tests log, call flush() and only then read the file, since the lines are expected on
 * disk only after the flush. The trim tests work the other way round: they write an oversized file
 * first and let the logger's constructor shorten it.
 */
#include "models/AppLogger.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// dir must be declared before path, because members are initialised in that order and path is
// built from dir.
class AppLoggerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("app_log.txt");
};

TEST_F(AppLoggerTest, FirstLineCreatesFileInExactFormat) {
    AppLogger logger(path);
    logger.log("Recording paused at elapsed=3600", "INFO", "/src/services/AudioRecordingService.cpp", 212);
    logger.log("x", "WARN", "NoSlash.cpp", -3);
    logger.flush();
    const QString text = QString::fromUtf8(readAll(path));
    const QRegularExpression line(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[INFO\] \[AudioRecordingService\.cpp:212\] Recording paused at elapsed=3600\n)"
        R"(\[[^\]]+\] \[WARN\] \[NoSlash\.cpp:-3\] x\n$)");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

TEST_F(AppLoggerTest, ConvenienceLevelsTakeCallSite) {
    AppLogger logger(path);
    // __LINE__ must stay on the same source line as the call, or the expected number no longer
    // matches the call site.
    logger.error("boom"); const int expectedLine = __LINE__;
    logger.flush();
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.contains(QString("[ERROR] [AppLoggerTest.cpp:%1] boom\n").arg(expectedLine)))
        << text.toStdString();
}

// Four threads write 200 lines each. The 50 trailing letters show up a line that was cut or mixed
// with another, and the joins come before flush() so that all 800 lines have been handed over.
TEST_F(AppLoggerTest, LinesFromManyThreadsNeverInterleave) {
    AppLogger logger(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 200; ++i)
                logger.info(QString("thread %1 line %2 %3").arg(t).arg(i).arg(QString(50, 'z')));
        });
    for (auto& th : threads)
        th.join();
    logger.flush();
    const QStringList lines = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 800);
    for (const QString& l : lines)
        EXPECT_TRUE(l.endsWith(QString(50, 'z'))) << l.toStdString();
}

// The Russian text stands for a missing file and for one that is not valid UTF-8. A file emptied
// by clearLogs() reads as an empty string instead.
TEST_F(AppLoggerTest, ReadAndClear) {
    AppLogger logger(path);
    EXPECT_EQ(logger.readLogs(), "Логи пусты");
    logger.info("multi\nline");
    logger.flush();
    EXPECT_TRUE(logger.readLogs().endsWith("] multi\nline\n"));
    logger.clearLogs();
    EXPECT_EQ(logger.readLogs(), "");
    QFile::remove(path);
    EXPECT_EQ(logger.readLogs(), "Логи пусты");
    writeAll(path, "\xff\xfe broken");
    EXPECT_EQ(logger.readLogs(), "Логи пусты");
}

TEST_F(AppLoggerTest, TrimKeepsWholeLinesOfTheLastHalfMegabyte) {
    // Lines of 100 bytes holding a two-byte character that a byte cut could split.
    QByteArray line = QByteArray("[entry] ") + QByteArray("ж").repeated(40);
    // 8 bytes of prefix and 80 of two-byte characters leave room for 11 fillers and the newline.
    line += QByteArray(100 - 1 - line.size(), 'x') + "\n";
    ASSERT_EQ(line.size(), 100);
    const struct {
        qint64 size;
        bool trimmed;
    } cases[] = {{1'000'000, false}, {1'000'001, true}, {1'234'567, true}};
    for (const auto& c : cases) {
        QByteArray content = line.repeated(int(c.size / 100));
        content += QByteArray(int(c.size % 100), 'y');
        writeAll(path, content);
        AppLogger logger(path);
        const QByteArray after = readAll(path);
        if (!c.trimmed) {
            EXPECT_EQ(after.size(), c.size);
            continue;
        }
        // Dropping the partial first line costs less than one 100-byte line, hence the narrow
        // range below the limit.
        EXPECT_LE(after.size(), AppLogger::kTrimKeepBytes);
        EXPECT_GT(after.size(), AppLogger::kTrimKeepBytes - 100);
        EXPECT_TRUE(content.endsWith(after));
        EXPECT_TRUE(after.startsWith("[entry] ")) << c.size;
        EXPECT_NE(logger.readLogs(), "Логи пусты");
    }
}
TEST_F(AppLoggerTest, TrimOfAnOverlongLastEntryKeepsItsTailFromAWholeCharacter) {
    // A short entry, then one of 1,049,999 bytes of two-byte characters; the byte cut falls
    // inside a character.
    const QByteArray longEntry = QByteArray("ж").repeated(524'999) + "\n";
    // 6 + 1,049,999 bytes. The only newline in the kept part is the final one, so cutting at a
    // line start would leave nothing.
    const QByteArray content = QByteArray("head!\n") + longEntry;
    ASSERT_EQ(content.size(), 1'050'005);
    writeAll(path, content);
    AppLogger logger(path);
    const QByteArray after = readAll(path);
    // Whole two-byte characters plus the newline make an odd length, so one byte of a split
    // character is dropped from the limit.
    EXPECT_EQ(after.size(), AppLogger::kTrimKeepBytes - 1);
    EXPECT_TRUE(content.endsWith(after));
    EXPECT_TRUE(after.startsWith("ж"));
    EXPECT_NE(logger.readLogs(), "Логи пусты");
}
} // namespace

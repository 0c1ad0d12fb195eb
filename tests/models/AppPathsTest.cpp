/*
 * Plants one kind of entry under the app's per-user name in a temporary base folder, calls
 * privateDirectoryIn on that base and inspects what comes back. Whatever was planted, the result
 * must be a real folder directly inside the base, owned by the effective user with mode 0700. Only
 * the choice between the usual name and another one depends on the case.
 */
#include "models/AppPaths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a folder of the base may already hold under the app's name.
enum class Planted { nothing, ownPrivateFolder, openFolder, linkToElsewhere, plainFile };

struct PrivateCase {
    Planted planted;
    bool keepsTheName; ///< the app's own name is used, not a fresh folder
};

class PrivateDirectoryTest : public ::testing::TestWithParam<PrivateCase> {};

TEST_P(PrivateDirectoryTest, IsAFolderOfThisUserAloneAndNeverWhatWasPlanted) {
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(base.isValid() && elsewhere.isValid());
    // The name ends in the effective user id, for example dormivox-1000. It has to match the name
    // the function tries first, or the planted entry would stand in nobody's way.
    const QString named = QDir(base.path()).filePath(QStringLiteral("dormivox-%1").arg(::geteuid()));
    switch (GetParam().planted) {
    case Planted::nothing: break;
    case Planted::ownPrivateFolder: ASSERT_EQ(::mkdir(QFile::encodeName(named), 0700), 0); break;
    case Planted::openFolder:
        ASSERT_EQ(::mkdir(QFile::encodeName(named), 0700), 0);
        // The umask trims mkdir's mode (0777 under 022 gives 0755), so chmod sets the open bits
        // exactly.
        ASSERT_EQ(::chmod(QFile::encodeName(named), 0777), 0);
        break;
    case Planted::linkToElsewhere: ASSERT_TRUE(QFile::link(elsewhere.path(), named)); break;
    case Planted::plainFile: {
        QFile file(named);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    }

    const QString dir = privateDirectoryIn(base.path());
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_EQ(dir == named, GetParam().keepsTheName) << dir.toStdString();
    EXPECT_EQ(QFileInfo(dir).absolutePath(), QFileInfo(base.path()).absoluteFilePath());
    struct stat st {};
    // lstat does not follow links, so a returned link would fail the folder check below.
    ASSERT_EQ(::lstat(QFile::encodeName(dir), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Anything created through the planted link would show up here.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, PrivateDirectoryTest,
                         ::testing::Values(PrivateCase{Planted::nothing, true},
                                           PrivateCase{Planted::ownPrivateFolder, true},
                                           PrivateCase{Planted::openFolder, false},
                                           PrivateCase{Planted::linkToElsewhere, false},
                                           PrivateCase{Planted::plainFile, false}));

TEST(PrivateDirectory, NoBaseIsNoFolder) { EXPECT_TRUE(privateDirectoryIn({}).isEmpty()); }
} // namespace

/*
 * Builds the paths and helpers for sound files: both lookups check their name with isPlainFileName
 * before joining it to a folder, and give nullopt if it fails.
 */
#include "services/SoundAssets.h"
#include "models/AppPaths.h"
#include "platform/AudioFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

SoundAssets SoundAssets::system() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sounds")),
            ::temporaryDirectory(),
            [](const QString& path, const std::vector<float>& samples, QString* error) {
                // The rate is fixed here, so samples made at another rate would play at the wrong
                // pitch.
                return writeCafFloat32(path, samples.data(), samples.size(), kSynthSampleRate,
                                       error);
            },
            systemUnitRandom()};
}

SoundAssets SoundAssets::forWorker() const {
    SoundAssets copy = *this;
    // Drawing advances this object's generator even though the method is const; a draw of 0.5
    // gives seed 2147483647.
    copy.random = seededUnitRandom(std::uint32_t(double(random()) * 4294967295.0));
    return copy;
}

bool isPlainFileName(const QString& name) {
    // Only the exact names "." and ".." are refused, so "a..b" passes.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

std::optional<QString> SoundAssets::findResource(const QString& baseName) const {
    // An empty path would make QDir mean the current directory.
    if (resourceDirectory.isEmpty() || !isPlainFileName(baseName))
        return std::nullopt;
    for (const char* extension : {".mp3", ".m4a"}) {
        const QString path = QDir(resourceDirectory).filePath(baseName + QLatin1String(extension));
        // A directory with a matching name is passed over.
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> SoundAssets::temporaryFile(const QString& fileName) const {
    if (temporaryDirectory.isEmpty() || !isPlainFileName(fileName))
        return std::nullopt;
    return QDir(temporaryDirectory).filePath(fileName);
}

#pragma once
// Where the alarm and sleep-sound services find and put their audio: optional resource files
// looked up by base name ("mp3", then "m4a"), and synthesised sounds written to the temporary
// directory. Every piece is injectable so tests need neither resources nor the CAF writer.
#include "dsp/AlarmToneSynth.h"
#include <QString>
#include <functional>
#include <optional>
#include <vector>

/// Writes mono 22 050-Hz float samples to a file; false with *error on failure.
using SampleFileWriter =
    std::function<bool(const QString& path, const std::vector<float>& samples, QString* error)>;

struct SoundAssets {
    QString resourceDirectory;  ///< optional audio files supplied with the app
    QString temporaryDirectory; ///< generated sounds go here, rewritten on every use
    SampleFileWriter writeFile; ///< 32-bit float PCM CAF in the app
    UnitRandom random;          ///< noise of the noisy recipes

    /// The app's: "sounds" beside the executable, the temporary directory, CAF, a seeded generator.
    static SoundAssets system();

    /// A copy for work on another thread: its noise comes from a generator of its own, seeded from
    /// this one (which belongs to this thread).
    SoundAssets forWorker() const;

    /// The resource file baseName + ".mp3", else + ".m4a"; none when neither exists or the name
    /// is not a plain file name.
    std::optional<QString> findResource(const QString& baseName) const;
    /// temporaryDirectory/fileName; none when fileName could leave the folder.
    std::optional<QString> temporaryFile(const QString& fileName) const;
};

/// True when name is usable as one file name inside a folder (no separator, not "." or "..").
bool isPlainFileName(const QString& name);

#pragma once
// A second copy of an AAC stream being written into an .m4a, as ADTS frames appended one by one.
// The .m4a's index is written only when the file is finished, so a process that dies mid-file
// leaves nothing playable there; every whole frame of the journal still decodes. The writer
// removes the journal once its .m4a is complete; after a failure it stays, for the next start to
// save what it holds. Not thread-safe.
#include <QFile>
#include <QString>
#include <cstdint>

class AdtsJournal {
public:
    AdtsJournal() = default;
    ~AdtsJournal() { close(); }
    AdtsJournal(const AdtsJournal&) = delete;
    AdtsJournal& operator=(const AdtsJournal&) = delete;

    /// Creates (or truncates) the journal for mono AAC-LC at this rate. Error text, or empty; a
    /// rate ADTS cannot name is refused.
    QString open(const QString& path, int sampleRate);
    bool isOpen() const { return file_.isOpen(); }
    /// Appends one raw AAC frame behind its ADTS header, straight to the file: what was appended
    /// survives the process, and what was appended before the last sync (every kSyncSeconds of
    /// audio) a power cut. Error text, or empty.
    QString append(const std::uint8_t* data, int size);
    /// Closes the journal and leaves it on disk.
    void close();
    /// Closes and removes the journal: its .m4a is complete.
    void discard();

    /// "clip_N.m4a" → "clip_N.journal.aac".
    static QString nameFor(const QString& clipFileName);

    static constexpr int kSyncSeconds = 30;

private:
    QFile file_;
    int rateIndex_ = 0;
    int framesPerSync_ = 0;
    int framesSinceSync_ = 0;
};

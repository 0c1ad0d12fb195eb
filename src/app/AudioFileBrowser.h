#pragma once
// The audio-file browser: the night folders of the session audio tree, largest first; the files of
// the one expanded folder with sizes and durations; one file playing at a time with its progress,
// seeking and 5-second skips; deleting single files or the whole tree. Listing, durations and
// deleting the tree run on worker threads and are posted back, so a tree of thousands of clips
// never holds a frame.
#include "app/AudioBrowserRows.h"
#include "viewmodels/AudioSessionListing.h"
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

class AudioPlayer;

class AudioFileBrowser : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioFileBrowser)
    QML_ELEMENT
    /// [{id, name, caption, fileCount}] largest folder first.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY listingChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(double totalStorageMB READ totalStorageMB NOTIFY listingChanged FINAL)
    Q_PROPERTY(QString formattedTotal READ formattedTotal NOTIFY listingChanged FINAL)
    Q_PROPERTY(QString expandedSession READ expandedSession NOTIFY expandedChanged FINAL)
    /// The list's rows, role `row`: each folder ({folder: {id, name, caption, fileCount}, index})
    /// and, after the expanded one, its files ({file: {id, name, detail, hasDuration}, index}).
    /// One list, so that only the rows in sight are made: a night can hold a thousand clips.
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT FINAL)
    /// Counts the times file lengths arrived; they change only fileDetail(), so the rows are not
    /// all made again.
    Q_PROPERTY(int detailsRevision READ detailsRevision NOTIFY fileDetailsChanged FINAL)
    Q_PROPERTY(QString playingFile READ playingFile NOTIFY playbackChanged FINAL)
    Q_PROPERTY(double playbackProgress READ playbackProgress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString currentTimeText READ currentTimeText NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY playbackChanged FINAL)

public:
    explicit AudioFileBrowser(QObject* parent = nullptr);
    ~AudioFileBrowser() override;

    QVariantList sessions() const;
    bool loading() const { return loading_; }
    double totalStorageMB() const { return listing_.totalStorageMB; }
    QString formattedTotal() const;
    QString expandedSession() const { return expanded_; }
    QAbstractItemModel* rows() const;
    int detailsRevision() const { return detailsRevision_; }
    /// A file's size, and its length once read ("1.2 MB • 0:05"); empty for an unknown id.
    Q_INVOKABLE QString fileDetail(const QString& fileId) const;
    QString playingFile() const { return playingFile_; }
    double playbackProgress() const { return progress_; }
    QString currentTimeText() const;
    QString durationText() const;

    /// Lists the tree again (on a worker); while deleteAllAudio() runs, its own listing follows.
    Q_INVOKABLE void loadFiles();
    /// Expands the folder, or collapses it when it is the expanded one.
    Q_INVOKABLE void toggleExpanded(const QString& sessionId);
    /// Plays the file (decoded on a worker, then started), or stops it when it is the one
    /// playing or being prepared.
    Q_INVOKABLE void togglePlayback(const QString& fileId);
    Q_INVOKABLE void stopPlayback();
    /// Moves the playing file to `fraction` (0…1) of its length.
    Q_INVOKABLE void seek(double fraction);
    /// Moves the playing file by `seconds`, kept within the file.
    Q_INVOKABLE void skip(double seconds);
    Q_INVOKABLE void deleteFile(const QString& fileId);
    /// Removes the whole audio tree, without asking, on a worker, then lists it again: `loading`
    /// from the call until that listing is in. A call while the tree is being removed does nothing.
    Q_INVOKABLE void deleteAllAudio();

    static constexpr double kTickSeconds = 0.1;

signals:
    void listingChanged();
    void loadingChanged();
    void expandedChanged();
    void fileDetailsChanged();
    void playbackChanged();
    void progressChanged();

private:
    void applyListing(AudioSessionListing listing);
    QVariant rowValue(int folder, int file) const;
    QVariantMap fileValue(const AudioFileItem& item) const;
    int expandedIndex() const;
    int expandedFileCount() const;
    void readDurations(const QString& sessionId);
    void applyDurations(const QString& sessionId, const QHash<QString, double>& durations);
    QString detailOf(const AudioFileItem& item) const;
    int detailsRevision_ = 0;
    const AudioSessionFolder* folder(const QString& sessionId) const;
    const AudioFileItem* file(const QString& fileId) const;
    void startPlayback(const QString& fileId, std::unique_ptr<AudioPlayer> player, QString error);
    void tick();
    void setProgress(double value);

    AudioSessionListing listing_;
    QHash<QString, double> durations_;   ///< read so far, by file id
    QHash<QString, bool> durationsRead_; ///< folders whose durations are in
    bool loading_ = false;
    bool deletingAll_ = false;
    QString expanded_;
    std::unique_ptr<AudioPlayer> player_;
    QString playingFile_;
    QString preparingFile_;
    std::shared_ptr<int> playToken_;
    double progress_ = 0;
    quint64 timer_ = 0;
    std::shared_ptr<int> loadToken_;
    mutable std::optional<QVariantList> sessionsCache_;
    AudioBrowserRows* rows_;
};

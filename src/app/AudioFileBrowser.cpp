/*
 * Shows the session audio tree as a list, reads clip lengths, plays one clip at a time and deletes
 * files. Slow work runs on workers that get copies of paths and post results back; listing_ and
 * the player state are changed in the posted-back steps and direct calls. Each listing or decode
 * holds a token, and its result counts only while that token is still the current one.
 * applyListing() replaces the data that rowValue() reads, then resets rows_ to the new counts.
 * Starting, stopping and the end of a clip all pass through stopPlayback(), which clears the
 * player, its timer and any pending choice.
 */
#include "app/AudioFileBrowser.h"
#include "app/AppContext.h"
#include "app/OffMainThread.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "platform/AudioPlayer.h"
#include "platform/ConsoleLine.h"
#include "platform/Scheduler.h"
#include "services/SessionAudioStorage.h"
#include "viewmodels/SettingsFormat.h"
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {
// Empty when there is no audio directory; deleteAllAudio() tests for that before it removes
// anything.
QString audioRoot() {
    return SessionAudioStorage(AppLogger::shared()).sessionAudioDirectory().value_or(QString());
}

Scheduler& scheduler() {
    Scheduler* installed = AppContext::current().scheduler;
    return installed ? *installed : Scheduler::system();
}

AudioPlayerFactory& players() {
    AudioPlayerFactory* installed = AppContext::current().players;
    return installed ? *installed : AudioPlayerFactory::system();
}

} // namespace

AudioFileBrowser::AudioFileBrowser(QObject* parent)
    : QObject(parent),
      rows_(new AudioBrowserRows([this](int folder, int file) { return rowValue(folder, file); }, this)) {
    // Captions are made in the current language, so the cached list is dropped before the signal
    // makes bindings read it again.
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, [this] {
        sessionsCache_.reset();
        emit listingChanged();
        rows_->refreshAll(); // the rows carry the folders' captions
    });
}

AudioFileBrowser::~AudioFileBrowser() { stopPlayback(); }

// Built once per listing (and language): a thousand folders are read by several bindings.
QVariantList AudioFileBrowser::sessions() const {
    if (sessionsCache_)
        return *sessionsCache_;
    QVariantList list;
    list.reserve(qsizetype(listing_.sessions.size()));
    for (const AudioSessionFolder& f : listing_.sessions)
        list.append(QVariantMap{
            {QStringLiteral("id"), f.id},
            {QStringLiteral("name"), f.name},
            {QStringLiteral("fileCount"), qint64(f.files.size())},
            {QStringLiteral("caption"), SettingsFormat::folderCaption(qint64(f.files.size()), f.totalSizeMB)}});
    sessionsCache_ = list;
    return list;
}

QString AudioFileBrowser::formattedTotal() const {
    return SettingsFormat::totalSize(listing_.totalStorageMB);
}

QString AudioFileBrowser::detailOf(const AudioFileItem& item) const {
    QString detail = SettingsFormat::fileSize(item.sizeMB);
    // The length is added only once readDurations() has delivered it; until then, or when it could
    // not be read, the detail is the size alone.
    if (const auto duration = durations_.constFind(item.id); duration != durations_.cend())
        detail += QStringLiteral(" • ") + SettingsFormat::duration(*duration);
    return detail;
}

QVariantMap AudioFileBrowser::fileValue(const AudioFileItem& item) const {
    return {{QStringLiteral("id"), item.id},
            {QStringLiteral("name"), item.name},
            {QStringLiteral("detail"), detailOf(item)},
            {QStringLiteral("hasDuration"), durations_.contains(item.id)}};
}

QAbstractItemModel* AudioFileBrowser::rows() const { return rows_; }

// A negative file number asks for the folder's own row. The range checks matter while
// applyListing() runs: its signals go out after listing_ has changed but before rows_ has the new
// counts, so the view can still ask for a row that no longer exists.
QVariant AudioFileBrowser::rowValue(int folder, int file) const {
    if (folder < 0 || std::size_t(folder) >= listing_.sessions.size())
        return {};
    if (file < 0)
        return QVariantMap{{QStringLiteral("folder"), sessions().at(folder)}, {QStringLiteral("index"), folder}};
    const std::vector<AudioFileItem>& files = listing_.sessions[std::size_t(folder)].files;
    if (std::size_t(file) >= files.size())
        return {};
    return QVariantMap{{QStringLiteral("file"), fileValue(files[std::size_t(file)])}, {QStringLiteral("index"), file}};
}

// Gives −1 when no folder has the expanded id, which AudioBrowserRows takes as nothing expanded.
int AudioFileBrowser::expandedIndex() const {
    for (std::size_t i = 0; i < listing_.sessions.size(); ++i)
        if (listing_.sessions[i].id == expanded_)
            return int(i);
    return -1;
}

int AudioFileBrowser::expandedFileCount() const {
    const AudioSessionFolder* f = folder(expanded_);
    return f ? int(f->files.size()) : 0;
}

QString AudioFileBrowser::fileDetail(const QString& fileId) const {
    const AudioFileItem* item = file(fileId);
    return item ? detailOf(*item) : QString();
}

QString AudioFileBrowser::currentTimeText() const {
    return SettingsFormat::duration(player_ ? player_->currentTime() : 0);
}
QString AudioFileBrowser::durationText() const {
    return SettingsFormat::duration(player_ ? player_->duration() : 0);
}

void AudioFileBrowser::loadFiles() {
    if (deletingAll_)
        return; // a listing now would show the tree half removed
    // Only the token's identity matters, not the number in it. The callback keeps its own
    // reference, so a later token cannot get the same address while this one waits. A second
    // loadFiles() replaces loadToken_, and the first listing is then dropped when it arrives.
    auto token = std::make_shared<int>(0);
    loadToken_ = token;
    loading_ = true;
    emit loadingChanged();
    // A newer listing makes this one stale.
    runOffMainThread(this, [root = audioRoot()] { return listAudioSessions(root); },
                     [token](AudioFileBrowser* self, AudioSessionListing listing) {
                         if (self->loadToken_ == token)
                             self->applyListing(std::move(listing));
                     });
}

// The cache goes before any signal: QML bindings re-read the properties before the signal's own
// connections run.
void AudioFileBrowser::applyListing(AudioSessionListing listing) {
    loadToken_.reset();
    if (listing.listed) {
        listing_ = std::move(listing);
    } else {
        // An unreadable root empties the list and leaves the total as it was.
        listing_.sessions.clear();
    }
    sessionsCache_.reset();
    durations_.clear();
    // Forgetting which folders were read lets the expanded one be read again for the new listing,
    // whose files may differ.
    durationsRead_.clear();
    loading_ = false;
    emit loadingChanged();
    emit listingChanged();
    // The expanded folder may have gone with its files. This is settled before rows_->reset(),
    // because the index and file count passed there both come from expanded_.
    if (!folder(expanded_))
        expanded_.clear();
    else
        readDurations(expanded_);
    rows_->reset(int(listing_.sessions.size()), expandedIndex(), expandedFileCount());
    emit expandedChanged();
}

// Choosing another folder replaces the open one, so at most one is expanded. expanded_ must change
// before rows_->expand(), whose arguments are worked out from it.
void AudioFileBrowser::toggleExpanded(const QString& sessionId) {
    expanded_ = expanded_ == sessionId ? QString() : sessionId;
    if (!expanded_.isEmpty())
        readDurations(expanded_);
    rows_->expand(expandedIndex(), expandedFileCount());
    emit expandedChanged();
}

// Durations come from the files' headers, folder by folder as they are opened.
void AudioFileBrowser::readDurations(const QString& sessionId) {
    const AudioSessionFolder* f = folder(sessionId);
    if (!f || durationsRead_.contains(sessionId))
        return;
    // The entry is made at once, with false, so closing and opening the folder again while the
    // worker runs does not start a second read. applyDurations() turns it to true.
    durationsRead_.insert(sessionId, false);
    // The worker gets copied paths, not pointers to the items, because listing_ can be replaced
    // while it reads.
    QStringList paths;
    for (const AudioFileItem& item : f->files)
        paths << item.id;
    runOffMainThread(this,
                     [paths] {
                         QHash<QString, double> found;
                         for (const QString& path : paths)
                             if (const auto seconds = audioFileDuration(path))
                                 found.insert(path, *seconds);
                         return found;
                     },
                     [sessionId](AudioFileBrowser* self, QHash<QString, double> found) {
                         self->applyDurations(sessionId, found);
                     });
}

void AudioFileBrowser::applyDurations(const QString& sessionId,
                                      const QHash<QString, double>& durations) {
    if (!durationsRead_.contains(sessionId))
        return; // listed again meanwhile
    durationsRead_.insert(sessionId, true);
    // Adds to the lengths of folders opened earlier instead of replacing them. The rows are not
    // reset; the new revision tells bindings to call fileDetail() again.
    durations_.insert(durations);
    ++detailsRevision_;
    emit fileDetailsChanged();
}

const AudioSessionFolder* AudioFileBrowser::folder(const QString& sessionId) const {
    if (sessionId.isEmpty())
        return nullptr;
    const auto it = std::find_if(listing_.sessions.begin(), listing_.sessions.end(),
                                 [&](const AudioSessionFolder& f) { return f.id == sessionId; });
    return it == listing_.sessions.end() ? nullptr : &*it;
}

// Searches every folder, and the pointer holds only until listing_ is replaced, so it must not be
// kept or handed to a worker.
const AudioFileItem* AudioFileBrowser::file(const QString& fileId) const {
    for (const AudioSessionFolder& f : listing_.sessions)
        for (const AudioFileItem& item : f.files)
            if (item.id == fileId)
                return &item;
    return nullptr;
}

namespace {
struct PreparedPlayer {
    std::unique_ptr<AudioPlayer> player;
    QString error;
};
} // namespace

void AudioFileBrowser::togglePlayback(const QString& fileId) {
    // Must be worked out before stopPlayback(), which clears both names. Without that order, a
    // second press on the playing clip would start it again instead of stopping it.
    const bool current = playingFile_ == fileId || preparingFile_ == fileId;
    stopPlayback();
    if (current || fileId.isEmpty())
        return;
    // Decoding a clip takes far longer than a frame; a newer choice makes this one stale.
    auto token = std::make_shared<int>(0);
    playToken_ = token;
    preparingFile_ = fileId;
    runOffMainThread(this,
                     [fileId, factory = &players()] {
                         PreparedPlayer prepared;
                         prepared.player = factory->create(fileId, &prepared.error);
                         return prepared;
                     },
                     [token, fileId](AudioFileBrowser* self, PreparedPlayer prepared) {
                         if (self->playToken_ == token)
                             self->startPlayback(fileId, std::move(prepared.player), prepared.error);
                     });
}

// Runs only for the choice that is still current. The old player is already gone, as
// togglePlayback() stopped it, so on an error the new player is destroyed on return and nothing is
// playing. The player moves into player_ only after play() was called.
void AudioFileBrowser::startPlayback(const QString& fileId, std::unique_ptr<AudioPlayer> player,
                                     QString error) {
    playToken_.reset();
    preparingFile_.clear();
    if (player && !player->play())
        error = player->errorString();
    if (!player || !error.isEmpty()) {
        writeConsoleLine(QStringLiteral("Error playing file: ") + error);
        return;
    }
    player_ = std::move(player);
    playingFile_ = fileId;
    setProgress(0);
    timer_ = scheduler().schedule(kTickSeconds, [this] { tick(); }, true);
    emit playbackChanged();
}

void AudioFileBrowser::tick() {
    if (!player_)
        return;
    const double duration = player_->duration();
    if (player_->isPlaying()) {
        // A length of 0 would divide by zero, so progress stays 0. Otherwise 12 s into a 48 s clip
        // gives 0.25.
        setProgress(duration > 0 ? player_->currentTime() / duration : 0);
        return;
    }
    // Only the file's end stops this player, and a player that has finished goes back to its start,
    // so a time near the end cannot tell that it ended.
    stopPlayback();
}

// Works in any state, also with nothing playing, and the destructor relies on it to cancel the
// timer whose callback uses this object. Resetting playToken_ makes a decode under way stale, so
// its clip does not start later.
void AudioFileBrowser::stopPlayback() {
    playToken_.reset();
    preparingFile_.clear();
    if (timer_) {
        scheduler().cancel(timer_);
        timer_ = 0;
    }
    // Noted before the members are cleared. Dropping a clip that was only being prepared sends no
    // playbackChanged, since playingFile never showed it.
    const bool wasPlaying = player_ || !playingFile_.isEmpty();
    if (player_)
        player_->stop();
    player_.reset();
    playingFile_.clear();
    setProgress(0);
    if (wasPlaying)
        emit playbackChanged();
}

void AudioFileBrowser::seek(double fraction) {
    if (!player_)
        return;
    // A fraction outside the range goes to the nearer end: 1.4 becomes 1, the clip's full length.
    const double value = std::clamp(fraction, 0.0, 1.0);
    player_->setCurrentTime(value * player_->duration());
    setProgress(value);
}

void AudioFileBrowser::skip(double seconds) {
    if (!player_)
        return;
    const double duration = player_->duration();
    // The upper bound is kept at 0 or more because std::clamp needs its bounds in order. In a 20 s
    // clip, −5 from 3 s lands on 0, and +5 from 18 s lands on 20 with progress 1.
    const double time = std::clamp(player_->currentTime() + seconds, 0.0, std::max(duration, 0.0));
    player_->setCurrentTime(time);
    setProgress(duration > 0 ? time / duration : 0);
}

// The signal also makes QML read currentTimeText again, so callers move the player first and set
// the progress after. It is sent even when the value is the same.
void AudioFileBrowser::setProgress(double value) {
    progress_ = value;
    emit progressChanged();
}

void AudioFileBrowser::deleteFile(const QString& fileId) {
    if (!file(fileId))
        return; // only files of the listing
    // The player lets go of the clip before its file is removed. The listing that follows shows
    // whether the file went.
    if (fileId == playingFile_)
        stopPlayback();
    QFile::remove(fileId);
    loadFiles();
}

// The worker gets the root's path alone; the listing that follows shows what is left.
void AudioFileBrowser::deleteAllAudio() {
    stopPlayback();
    const QString root = audioRoot();
    // QDir takes an empty path as the working directory, so removeRecursively() must not be
    // reached without a root. While a removal is running, the loadFiles() call here returns at
    // once.
    if (deletingAll_ || root.isEmpty()) {
        loadFiles();
        return;
    }
    deletingAll_ = true;
    loadToken_.reset(); // a listing under way would show the tree as it was
    loading_ = true;
    emit loadingChanged();
    runOffMainThread(this, [root] { return QDir(root).removeRecursively(); },
                     [](AudioFileBrowser* self, bool) {
                         // Cleared before loadFiles(), which would otherwise return early and
                         // leave loading true for good. Loading stays true from the removal
                         // through to applyListing().
                         self->deletingAll_ = false;
                         self->loadFiles();
                     });
}

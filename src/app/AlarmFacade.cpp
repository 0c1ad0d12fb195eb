/*
 * Plays one alarm sound at a time for the interface, keeping slow file work off its thread. A
 * preview first stops the old one and takes a new generation number. A pool worker then finds or
 * writes the file and creates the player, and a queued call on the application object's thread
 * hands both to play(). That call drops the result if the facade is gone or the number has moved
 * on, so playback state changes only there and in stopPreview().
 */
#include "app/AlarmFacade.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "platform/AudioPlayer.h"
#include "platform/ConsoleLine.h"
#include "services/AlarmService.h"
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {
/// Writes the tone of a sound id into the temporary directory; none when it cannot.
std::optional<QString> writePreviewTone(const SoundAssets& assets, const QString& soundID) {
    const std::optional<QString> path =
        assets.temporaryFile(QStringLiteral("alarm_preview_") + soundID + QStringLiteral(".caf"));
    if (!path)
        return std::nullopt;
    const std::vector<float> samples = synthesizeAlarmTone(soundID.toStdString(), assets.random);
    QString error;
    if (!assets.writeFile(*path, samples, &error)) {
        writeConsoleLine(QStringLiteral("Error previewing alarm: ") + error);
        return std::nullopt;
    }
    return path;
}
} // namespace

AlarmFacade::AlarmFacade(AlarmService& alarm, AudioPlayerFactory& players, QObject* parent)
    : QObject(parent), alarm_(alarm), players_(players) {}

// Defined here because the header only forward-declares AudioPlayer, and its unique_ptr needs the
// full type to delete it.
AlarmFacade::~AlarmFacade() = default;

AlarmFacade* AlarmFacade::create(QQmlEngine*, QJSEngine*) {
    AudioPlayerFactory* players = AppContext::current().players;
    // Built on the first call and shared by later ones, so the players in the context at that
    // moment stay in use.
    static auto* facade =
        new AlarmFacade(AlarmService::shared(), players ? *players : AudioPlayerFactory::system());
    QJSEngine::setObjectOwnership(facade, QJSEngine::CppOwnership);
    return facade;
}

QVariantList AlarmFacade::sounds() const {
    QVariantList list;
    for (const AlarmSound& sound : AlarmSound::all())
        list.append(QVariantMap{{"id", sound.id}, {"name", sound.name}, {"icon", sound.iconName}});
    return list;
}

// The file and its player are made on the worker: decoding a long resource file, or synthesising
// the tone, would hold a frame.
void AlarmFacade::preview(const QString& soundID) {
    stopPreview();
    // Read after stopPreview() has raised it. If A takes 1 and B then takes 2, A's late result
    // finds 2 and is dropped.
    const quint64 generation = generation_;
    QPointer<AlarmFacade> self(this);
    QThreadPool::globalInstance()->start([self, generation, soundID, resource = alarm_.alarmSoundURL(soundID),
                                          assets = SoundAssets::system(), &players = players_] {
        const std::optional<QString> path = resource ? resource : writePreviewTone(assets, soundID);
        if (!path)
            return;
        // Prepared holds a unique_ptr and cannot be copied; the shared pointer lets the queued
        // lambda carry it.
        auto prepared = std::make_shared<Prepared>();
        prepared->path = *path;
        prepared->player = players.create(*path, &prepared->error);
        QMetaObject::invokeMethod(qApp, [self, generation, prepared] {
            if (self && self->generation_ == generation)
                self->play(std::move(*prepared));
        }, Qt::QueuedConnection);
    });
}

void AlarmFacade::stopPreview() {
    // Raised even when nothing is playing, which also cancels a preview still being prepared.
    ++generation_;
    if (previewPlayer_)
        previewPlayer_->stop();
    previewPlayer_.reset();
    if (!previewFile_.isEmpty()) {
        previewFile_.clear();
        emit previewChanged();
    }
}

void AlarmFacade::play(Prepared prepared) {
    // Published before the player is checked, so a failed preview still names its file.
    previewFile_ = prepared.path;
    emit previewChanged();
    previewPlayer_ = std::move(prepared.player);
    if (!previewPlayer_) {
        writeConsoleLine(QStringLiteral("Error previewing alarm: ") + prepared.error);
        return;
    }
    previewPlayer_->setNumberOfLoops(0);
    previewPlayer_->setVolume(float(AppSettings::shared().alarmVolume()));
    if (!previewPlayer_->play())
        writeConsoleLine(QStringLiteral("Error previewing alarm: ") + previewPlayer_->errorString());
}

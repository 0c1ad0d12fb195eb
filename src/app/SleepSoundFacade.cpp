/*
 * Passes QML's calls on to the one SoundscapePlayer and the player's signals back to QML. It keeps
 * no playback state of its own: each getter asks the player, and names and icons are looked up in
 * Soundscape::all() at every call. A language change therefore needs just catalogueChanged for the
 * list to be read again.
 */
#include "app/SleepSoundFacade.h"
#include "models/AppSettings.h"
#include "services/SoundscapePlayer.h"
#include <algorithm>

SleepSoundFacade::SleepSoundFacade(SoundscapePlayer& player, QObject* parent)
    : QObject(parent), player_(player) {
    // Signal joined to signal: the player's changes reach QML bindings even when something other
    // than this facade caused them.
    connect(&player_, &SoundscapePlayer::isPlayingChanged, this, &SleepSoundFacade::isPlayingChanged);
    connect(&player_, &SoundscapePlayer::currentChanged, this, &SleepSoundFacade::currentChanged);
    connect(&player_, &SoundscapePlayer::volumeChanged, this, &SleepSoundFacade::volumeChanged);
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this,
            &SleepSoundFacade::catalogueChanged);
}

SleepSoundFacade* SleepSoundFacade::create(QQmlEngine*, QJSEngine*) {
    // Created at the first call and returned again at later ones. C++ ownership is set because a
    // QML engine deleting the object would leave this static pointer dangling.
    static auto* facade = new SleepSoundFacade(SoundscapePlayer::shared());
    QJSEngine::setObjectOwnership(facade, QJSEngine::CppOwnership);
    return facade;
}

QVariantList SleepSoundFacade::catalogue() const {
    QVariantList list;
    for (const Soundscape& entry : Soundscape::all())
        list.append(QVariantMap{{"id", entry.id}, {"name", entry.name}, {"icon", entry.iconName}});
    return list;
}

bool SleepSoundFacade::isPlaying() const { return player_.isPlaying(); }

QString SleepSoundFacade::currentSoundscapeId() const { return player_.currentSoundscapeId(); }

double SleepSoundFacade::volume() const { return player_.volume(); }

void SleepSoundFacade::setVolume(double volume) {
    // Limited before either call, so both get the same value: with a maximum of 0.5, a request of
    // 0.8 becomes 0.5 and -1 becomes 0.
    const float limited = std::clamp(float(volume), 0.0f, SoundscapePlayer::kMaxStartVolume);
    player_.setVolume(limited);
    player_.setPlayerVolume(limited);
}

void SleepSoundFacade::play(const QString& soundscapeID) { player_.preview(soundscapeID); }

void SleepSoundFacade::stop() { player_.stop(); }

QString SleepSoundFacade::nameOf(const QString& soundscapeID) const {
    for (const Soundscape& entry : Soundscape::all())
        if (entry.id == soundscapeID)
            return entry.name;
    return {};
}

QString SleepSoundFacade::iconOf(const QString& soundscapeID) const {
    for (const Soundscape& entry : Soundscape::all())
        if (entry.id == soundscapeID)
            return entry.iconName;
    return {};
}

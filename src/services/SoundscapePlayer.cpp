/*
 * Makes sleep-sound loops and keeps at most one of them playing. Direct plays use a loop made
 * ahead or build one on the spot, while previews build theirs on a pool thread and return to the
 * main thread; both routes end in startLoop. The counter requests_ decides whether a finished
 * preview is still wanted, since each later preview, fade or stop raises it. Whatever ends a sound
 * goes through stop, which also ends a running fade, and setPlaying keeps the published state in
 * step with audioPlayer_.
 */
#include "services/SoundscapePlayer.h"
#include "dsp/SleepSoundSynth.h"
#include "models/Localization.h"
#include "platform/ConsoleLine.h"
#include "platform/WorkerFuture.h"
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

// Only the name depends on the language. The id stays the same, and it selects the synthesised
// sound and names the generated file.
QList<Soundscape> Soundscape::all(bool english) {
    const auto entry = [english](const char* id, const char* en, const char* ru, const char* icon,
                                 const char* file) {
        return Soundscape{QString::fromUtf8(id), QString::fromUtf8(english ? en : ru),
                          QString::fromUtf8(icon), QString::fromUtf8(file)};
    };
    return {
        entry("rain", "Rain", "Дождь", "cloud.rain.fill", "звук дождя"),
        entry("forest", "Forest", "Лес", "leaf.fill", "звук леса"),
        entry("white_noise", "White noise", "Белый шум", "waveform", "белый шум"),
        entry("waves", "Waves", "Волны", "water.waves", "волны"),
        entry("campfire", "Campfire", "Костёр", "flame.fill", "Костер"),
        entry("fan", "Fan", "Вентилятор", "fan.fill", "Вентилятор"),
    };
}

QList<Soundscape> Soundscape::all() { return all(isEnglish()); }

std::optional<Soundscape> Soundscape::find(const QString& id) {
    const QList<Soundscape> catalogue = all();
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const Soundscape& s) { return s.id == id; });
    // Returns a copy, because the catalogue is a local list that ends with this call.
    return it == catalogue.end() ? std::nullopt : std::optional<Soundscape>(*it);
}

// Hashes the same four fields that equality compares, so equal entries always hash alike.
size_t qHash(const Soundscape& s, size_t seed) noexcept {
    return qHashMulti(seed, s.id, s.name, s.iconName, s.fileName);
}

SoundscapePlayer::SoundscapePlayer(Scheduler& scheduler, AudioPlayerFactory& players,
                                   SoundAssets assets, QObject* parent)
    : QObject(parent), scheduler_(scheduler), players_(players), assets_(std::move(assets)) {}

SoundscapePlayer::~SoundscapePlayer() {
    // An empty id matches no entry, so this only moves a loop still held in prepared_ into
    // replaced_, where the wait below covers it too.
    prepare(QString());
    for (auto& loop : replaced_) // their workers hold the player factory
        loop.wait();
    if (fadeTimer_ != 0)
        scheduler_.cancel(fadeTimer_);
    if (audioPlayer_)
        audioPlayer_->stop();
}

SoundscapePlayer& SoundscapePlayer::shared() {
    static auto* instance = new SoundscapePlayer(Scheduler::system(), AudioPlayerFactory::system(),
                                                 SoundAssets::system());
    return *instance;
}

// Callers rely on what play leaves behind at once (playing, or stopped with its line printed), and
// the countdown's volume and the fade-out act on that player right away: so a loop not made ahead
// (up to ~25 ms of synthesis, the file and the player) is made here.
void SoundscapePlayer::play(const Soundscape& soundscape) {
    // Comes before the new loop is made, so the old sound is silent even if making the new one
    // fails, and a pending preview is outdated.
    stop();
    std::unique_ptr<AudioPlayer> player;
    // get() waits for an unfinished worker and empties the future, so a loop made ahead serves one
    // play and the next play builds its own. A play of another sound leaves the prepared loop in
    // place.
    if (prepared_.valid() && preparedId_ == soundscape.id) {
        player = prepared_.get();
        preparedId_.clear();
    } else {
        player = makeLoop(soundscape, assets_, players_);
    }
    if (player)
        startLoop(soundscape, std::move(player));
}

bool SoundscapePlayer::prepare(const QString& soundscapeID) {
    // Forgets replaced loops that are finished, without waiting for the others, so the list does
    // not grow with every change of choice.
    std::erase_if(replaced_, [](const auto& loop) {
        return loop.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (prepared_.valid())
        replaced_.push_back(std::move(prepared_));
    prepared_ = {};
    preparedId_.clear();
    const std::optional<Soundscape> soundscape = Soundscape::find(soundscapeID);
    if (!soundscape)
        return false;
    SoundAssets assets = assets_.forWorker();
    // The job captures copies and the factory reference but not this, so it touches none of the
    // player's own state.
    prepared_ = startOnWorker([soundscape = *soundscape, assets = std::move(assets), &players = players_] {
        return makeLoop(soundscape, assets, players);
    });
    preparedId_ = soundscapeID;
    return true;
}

std::unique_ptr<AudioPlayer> SoundscapePlayer::makeLoop(const Soundscape& soundscape, const SoundAssets& assets,
                                                       AudioPlayerFactory& players) {
    const std::optional<QString> path = generateSoundscapeURL(soundscape, assets);
    if (!path) {
        writeConsoleLine(QStringLiteral("Soundscape file not found: ") + soundscape.fileName);
        return nullptr;
    }
    QString error;
    std::unique_ptr<AudioPlayer> player = players.create(*path, &error);
    if (!player)
        writeConsoleLine(QStringLiteral("Error playing soundscape: ") + error);
    return player;
}

void SoundscapePlayer::startLoop(const Soundscape& soundscape, std::unique_ptr<AudioPlayer> player) {
    // A preview arrives here with the old sound still playing, so it is stopped only now that its
    // successor is ready.
    stop();
    player->setNumberOfLoops(-1);
    // A user volume of 0.8 starts at 0.5 and one of 0.1 starts at 0.1; volume_ itself is not
    // changed.
    player->setVolume(std::min(volume_, kMaxStartVolume));
    // On failure the new player is destroyed on return and the state stays stopped, as stop() left
    // it.
    if (!player->play()) {
        writeConsoleLine(QStringLiteral("Error playing soundscape: ") + player->errorString());
        return;
    }
    audioPlayer_ = std::move(player);
    setPlaying(true, soundscape);
}

bool SoundscapePlayer::preview(const QString& soundscapeID) {
    const std::optional<Soundscape> soundscape = Soundscape::find(soundscapeID);
    if (!soundscape)
        return false;
    // Remembers which request this is. If a preview of rain gets 5 and one of waves gets 6, the
    // rain loop finds 6 on arrival and is not started, whichever is ready first.
    const quint64 request = ++requests_;
    SoundAssets assets = assets_.forWorker();
    QPointer<SoundscapePlayer> self(this);
    QThreadPool::globalInstance()->start([self, request, soundscape = *soundscape, assets = std::move(assets),
                                          &players = players_] {
        // The shared pointer makes the posted lambda copyable, while the player inside still has a
        // single owner that can be moved out.
        auto player = std::make_shared<std::unique_ptr<AudioPlayer>>(makeLoop(soundscape, assets, players));
        // Posted to the application object, so the weak pointer and requests_ are checked on the
        // main thread, even when the player has been deleted meanwhile.
        QMetaObject::invokeMethod(qApp, [self, request, soundscape, player] {
            if (self && self->requests_ == request && *player)
                self->startLoop(soundscape, std::move(*player));
        }, Qt::QueuedConnection);
    });
    return true;
}

bool SoundscapePlayer::play(const QString& soundscapeID) {
    const std::optional<Soundscape> soundscape = Soundscape::find(soundscapeID);
    if (!soundscape)
        return false;
    play(*soundscape);
    return true;
}

// A fade started while another runs replaces it; the old timer is cancelled so it cannot stop the
// sound early.
void SoundscapePlayer::fadeOut(double duration) {
    // Raised before the early return, so a fade drops a pending preview even when nothing is
    // playing yet.
    ++requests_;
    if (!audioPlayer_)
        return;
    if (fadeTimer_ != 0)
        scheduler_.cancel(fadeTimer_);
    // Fixed once from the volume at the start: fading from 0.3 over 3 s lowers it by 0.01 every
    // 0.1 s.
    const float step = audioPlayer_->volume() / float(kFadeSteps);
    fadeTicks_ = 0;
    QPointer<SoundscapePlayer> self(this);
    fadeTimer_ = scheduler_.schedule(
        duration / kFadeSteps,
        [self, step] {
            if (self)
                self->fadeTick(step);
        },
        true);
}

void SoundscapePlayer::fadeTick(float step) {
    if (audioPlayer_)
        audioPlayer_->setVolume(std::max(audioPlayer_->volume() - step, 0.0f));
    // The end is decided by counting ticks, not by the volume, because rounding could leave a tiny
    // remainder above 0 after the last step.
    if (++fadeTicks_ >= kFadeSteps)
        stop();
}

// May be called when nothing plays: it still outdates pending previews, while setPlaying signals
// only real changes. A loop made ahead is kept.
void SoundscapePlayer::stop() {
    ++requests_;
    if (fadeTimer_ != 0)
        scheduler_.cancel(fadeTimer_);
    fadeTimer_ = 0;
    if (audioPlayer_) {
        audioPlayer_->stop();
        audioPlayer_.reset();
    }
    setPlaying(false, std::nullopt);
}

QString SoundscapePlayer::currentSoundscapeId() const {
    return currentSoundscape_ ? currentSoundscape_->id : QString();
}

// Stores the user's choice for the next start; the sound now playing keeps its volume.
void SoundscapePlayer::setVolume(float volume) {
    if (volume_ == volume)
        return;
    volume_ = volume;
    emit volumeChanged();
}

std::optional<QString> SoundscapePlayer::generateSoundscapeURL(const Soundscape& soundscape,
                                                               const SoundAssets& assets) {
    // A resource file wins; synthesis is only the fallback.
    if (std::optional<QString> resource = assets.findResource(soundscape.fileName))
        return resource;
    return generateProceduralSoundscape(soundscape, assets);
}

std::optional<QString>
SoundscapePlayer::generateProceduralSoundscape(const Soundscape& soundscape) const {
    return generateProceduralSoundscape(soundscape, assets_);
}

std::optional<QString> SoundscapePlayer::generateProceduralSoundscape(const Soundscape& soundscape,
                                                                      const SoundAssets& assets) {
    const std::optional<QString> path =
        assets.temporaryFile(soundscape.id + QStringLiteral("_generated.caf"));
    if (!path) {
        writeConsoleLine(QStringLiteral("Error generating soundscape: no usable file for \"") +
                         soundscape.id + QStringLiteral("\" in the temporary directory"));
        return std::nullopt;
    }
    const std::vector<float> samples = synthesizeSleepSound(soundscape.id.toStdString(), assets.random);
    QString error;
    // A missing writer counts as a failed write, printed with an empty error text.
    if (!assets.writeFile || !assets.writeFile(*path, samples, &error)) {
        writeConsoleLine(QStringLiteral("Error generating soundscape: ") + error);
        return std::nullopt;
    }
    return path;
}

// Both fields are updated before the first signal goes out, so a handler of isPlayingChanged
// already reads the new sound. Switching sounds passes through stop, so listeners see playing go
// false and then true.
void SoundscapePlayer::setPlaying(bool playing, std::optional<Soundscape> current) {
    const bool currentChangedNow = currentSoundscape_ != current;
    currentSoundscape_ = std::move(current);
    if (isPlaying_ != playing) {
        isPlaying_ = playing;
        emit isPlayingChanged();
    }
    if (currentChangedNow)
        emit currentChanged();
}

bool SoundscapePlayer::setPlayerVolume(float volume) {
    if (!audioPlayer_)
        return false;
    audioPlayer_->setVolume(volume);
    return true;
}

#pragma once
// Plays one endlessly looping sleep sound: a resource file when the app has one, else a 15-second
// procedural loop synthesised on every play. Fades out in 30 steps before capture starts. A loop
// can be made ahead on a worker (the sound chosen for tonight), so the night's start only starts it.
#include "platform/AudioPlayer.h"
#include "platform/Scheduler.h"
#include "services/SoundAssets.h"
#include <QHash>
#include <QList>
#include <QObject>
#include <future>
#include <memory>
#include <optional>
#include <vector>

/// An entry of the sleep-sound catalogue; equal when all four fields are.
struct Soundscape {
    QString id;
    QString name; ///< in the app language at the time the catalogue was built
    QString iconName;
    QString fileName; ///< base name of an optional resource file
    bool operator==(const Soundscape&) const = default;

    /// The catalogue in the current app language, built anew on every call.
    static QList<Soundscape> all();
    static QList<Soundscape> all(bool english);
    /// The entry with this id, in the current app language; none for an unknown id.
    static std::optional<Soundscape> find(const QString& id);
};
size_t qHash(const Soundscape& soundscape, size_t seed = 0) noexcept;

class SoundscapePlayer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundscapePlayer)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    Q_PROPERTY(QString currentSoundscapeId READ currentSoundscapeId NOTIFY currentChanged FINAL)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged FINAL)

public:
    SoundscapePlayer(Scheduler& scheduler, AudioPlayerFactory& players, SoundAssets assets,
                     QObject* parent = nullptr);
    ~SoundscapePlayer() override;

    static SoundscapePlayer& shared();

    /// Stops what plays, then loops the sound at min(volume, 0.5). Failures leave it stopped.
    void play(const Soundscape& soundscape);
    /// Plays the catalogue entry with this id; false when there is none.
    Q_INVOKABLE bool play(const QString& soundscapeID);
    /// The picker's preview: plays the entry as play() does, but its loop and player are made on
    /// a worker first, so a tap holds no frame. What plays goes on until the new sound starts; a
    /// later play, preview, fade-out or stop drops it. False for an unknown id.
    bool preview(const QString& soundscapeID);
    /// Makes the entry's loop and player on a worker and keeps them for the next play() of it,
    /// which then only starts them (waiting for them if they are still being made). Replaces a
    /// loop made ahead before; an unknown or empty id only drops it (false).
    bool prepare(const QString& soundscapeID);
    /// Lowers the volume to 0 in 30 steps over `duration` seconds, then stops. Without a player it
    /// does nothing.
    Q_INVOKABLE void fadeOut(double duration);
    Q_INVOKABLE void stop();

    bool isPlaying() const { return isPlaying_; }
    const std::optional<Soundscape>& current() const { return currentSoundscape_; }
    QString currentSoundscapeId() const;
    /// The user's sleep-sound volume; playback starts at no more than 0.5.
    float volume() const { return volume_; }
    void setVolume(float volume);
    /// Sets the playing sound's own volume (the countdown's fade), leaving the user's volume as it
    /// is; false when nothing plays.
    bool setPlayerVolume(float volume);

    /// Synthesises the loop into temporary/id + "_generated.caf"; none (with a console line when
    /// the file fails) otherwise.
    std::optional<QString> generateProceduralSoundscape(const Soundscape& soundscape) const;

    static constexpr int kFadeSteps = 30;
    static constexpr float kMaxStartVolume = 0.5f;

signals:
    void isPlayingChanged();
    void currentChanged();
    void volumeChanged();

private:
    /// The loop's file and its player, or null after printing why; any thread.
    static std::unique_ptr<AudioPlayer> makeLoop(const Soundscape& soundscape, const SoundAssets& assets,
                                                 AudioPlayerFactory& players);
    static std::optional<QString> generateSoundscapeURL(const Soundscape& soundscape,
                                                        const SoundAssets& assets);
    static std::optional<QString> generateProceduralSoundscape(const Soundscape& soundscape,
                                                               const SoundAssets& assets);
    /// Stops what plays and starts the loop's player.
    void startLoop(const Soundscape& soundscape, std::unique_ptr<AudioPlayer> player);
    void fadeTick(float step);
    void setPlaying(bool playing, std::optional<Soundscape> current);

    Scheduler& scheduler_;
    AudioPlayerFactory& players_;
    SoundAssets assets_;
    bool isPlaying_ = false;
    std::optional<Soundscape> currentSoundscape_;
    float volume_ = 0.1f;
    std::unique_ptr<AudioPlayer> audioPlayer_;
    Scheduler::TimerId fadeTimer_ = 0;
    int fadeTicks_ = 0;
    quint64 requests_ = 0; ///< a preview counts while it is the latest request
    QString preparedId_;
    std::future<std::unique_ptr<AudioPlayer>> prepared_; ///< null player: its failure was printed
    /// Loops replaced while still being made: a quick tap on another sound must not wait for
    /// them, but they use the player factory until they are done.
    std::vector<std::future<std::unique_ptr<AudioPlayer>>> replaced_;
};

#pragma once
// Plays one decoded audio file. Creation decodes the whole file, so long files are opened off the
// main thread (AudioPlayerPreparation); without an output device play() fails and errorString()
// says why. Never throws.
#include <QString>
#include <memory>

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    /// Starts (or resumes) playback; false with errorString() set when it cannot.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0; ///< clamped to 0…1
    /// 0 plays once, n > 0 repeats n more times, −1 loops until stopped.
    virtual int numberOfLoops() const = 0;
    virtual void setNumberOfLoops(int loops) = 0;
    virtual double currentTime() const = 0; ///< seconds into the file
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0; ///< seconds
    virtual bool isPlaying() const = 0;
    virtual QString errorString() const = 0;
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    /// A player for the file, or null with *error set (unreadable, not audio). Callable from any
    /// thread; the player is then used on the main thread.
    virtual std::unique_ptr<AudioPlayer> create(const QString& filePath, QString* error) = 0;
    /// FFmpeg decoding, Qt Multimedia output.
    static AudioPlayerFactory& system();
};

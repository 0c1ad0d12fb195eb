/*
 * Passes the night controller's port calls on to the real services and turns their change
 * notifications into port signals. The capture side is wired once, in the constructor; from then
 * on a change of time, level or waveform is answered by reading the current value from the service
 * and emitting it. Sleep-sound and alarm calls go straight through and keep no state here.
 */
#include "viewmodels/NightPortAdapters.h"
#include "services/AlarmService.h"
#include "services/SoundscapePlayer.h"

CaptureAdapter::CaptureAdapter(AudioRecordingService& service) : service_(service) {
    connect(&service_, &AudioRecordingService::elapsedTimeChanged, this,
            [this] { emit elapsedTimeChanged(service_.elapsedTime()); });
    connect(&service_, &AudioRecordingService::levelChanged, this,
            [this] { emit currentLevelChanged(service_.currentLevel()); });
    connect(&service_, &AudioRecordingService::waveformSamplesChanged, this,
            [this] { emit waveformSamplesChanged(service_.waveformSamples()); });
    // The outcome is unpacked into plain values, ticket first, so the receiver can match it to the
    // request that returned this ticket.
    connect(&service_.audioWriter(), &SessionAudioWriter::written, this,
            [this](const SessionAudioWriter::Outcome& o) { emit clipWritten(o.ticket, o.path, o.error); });
    connect(&service_, &AudioRecordingService::inputFailed, this, &NightCapture::inputFailed);
}

std::optional<QString> CaptureAdapter::startRecording(const QUuid& sessionID, RecordingMode mode,
                                                      SegmentCallback onSegment) {
    return service_.startRecording(sessionID, mode, std::move(onSegment));
}

bool CaptureAdapter::waitForClipWrites(double seconds) {
    // The wait is cut to whole milliseconds: 2.5 seconds become 2500 ms, and 0.0004 seconds become
    // 0 ms.
    return service_.audioWriter().waitForIdle(std::chrono::milliseconds(qint64(seconds * 1000)));
}

void SleepSoundAdapter::prepare(const QString& soundscapeId) { player_.prepare(soundscapeId); }
void SleepSoundAdapter::play(const QString& soundscapeId) { player_.play(soundscapeId); }
void SleepSoundAdapter::fadeOut(double seconds) { player_.fadeOut(seconds); }
void SleepSoundAdapter::stop() { player_.stop(); }
bool SleepSoundAdapter::isPlaying() const { return player_.isPlaying(); }
float SleepSoundAdapter::volume() const { return player_.volume(); }
bool SleepSoundAdapter::setPlayerVolume(float volume) { return player_.setPlayerVolume(volume); }

void AlarmAdapter::scheduleAlarm(const QDateTime& at, const QString& soundID) {
    alarm_.scheduleAlarm(at, soundID);
}
void AlarmAdapter::cancelAlarm() { alarm_.cancelAlarm(); }

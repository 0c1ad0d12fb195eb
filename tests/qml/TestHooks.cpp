#include "TestHooks.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "platform/AudioInputFile.h"
#include "services/AudioRecordingService.h"
#include <cmath>
#include "models/AppPaths.h"
#include "viewmodels/RecordViewModel.h"
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

TestHooks::TestHooks(ManualScheduler& clock, FakeCapture& capture, ModelContainer& store,
                     QObject* parent)
    : QObject(parent), clock_(clock), capture_(capture), store_(store) {}

void TestHooks::advanceClock(double seconds) { clock_.advance(seconds); }

void TestHooks::resetSettings() {
    AppSettings& s = AppSettings::shared();
    s.setAppLanguage(QStringLiteral("ru"));
    s.setAppTheme(QStringLiteral("System"));
    s.setColorSkin(QStringLiteral("Dreamy Sky"));
    s.setDisclaimerEnabled(true);
    s.setHasCompletedOnboarding(true);
    s.setScreenDimDelay(10);
    s.setUserHeight(0);
    s.setUserWeight(0);
}

void TestHooks::resetNight() {
    RecordViewModel& night = *AppContext::current().recordViewModel;
    if (night.sessionStateName() != QLatin1String("idle"))
        night.stopSession();
    night.resetSession();
    capture_.failWith.reset();
}

void TestHooks::failNextStart(const QString& error) {
    if (error.isEmpty())
        capture_.failWith.reset();
    else
        capture_.failWith = error;
}

int TestHooks::storedNightCount() const {
    const auto nights = store_.mainContext().fetchSessions();
    return nights ? int(nights->size()) : -1;
}

bool TestHooks::pumpAudio(double seconds) {
    auto* input = realCapture_ ? qobject_cast<FileAudioInput*>(realCapture_->currentInput()) : nullptr;
    if (!input)
        return false;
    const auto buffers = std::lround(seconds * input->sampleRate() / AudioInput::kBufferFrames);
    bool delivered = true;
    for (long i = 0; i < buffers && delivered; ++i) {
        delivered = input->pump();
        clock_.advance(double(AudioInput::kBufferFrames) / input->sampleRate());
    }
    return delivered;
}

void TestHooks::feedCapture(double elapsed, double level, const QList<float>& waveform) {
    emit capture_.elapsedTimeChanged(elapsed);
    emit capture_.currentLevelChanged(float(level));
    emit capture_.waveformSamplesChanged(waveform);
}
QString TestHooks::temporaryPath(const QString& name) const {
    return QDir(documentsDirectory()).filePath(name);
}

bool TestHooks::writeTextFile(const QString& path, const QString& text) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QString TestHooks::readTextFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString TestHooks::clipboardText() const { return QGuiApplication::clipboard()->text(); }

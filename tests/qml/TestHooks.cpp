#include "TestHooks.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "services/DemoNightGenerator.h"
#include "viewmodels/NightPipeline.h"
#include "viewmodels/RecordViewModel.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>

TestHooks::TestHooks(ManualScheduler& clock, FakeCapture& capture, ModelContainer& store,
                     FakePlayerFactory& players, QObject* parent)
    : QObject(parent), clock_(clock), capture_(capture), store_(store), players_(players) {}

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

namespace {
SessionPtr storedNight(ModelContext& context, const QString& id) {
    const auto nights = context.fetchSessions();
    for (const SessionPtr& night : nights ? *nights : std::vector<SessionPtr>())
        if (night->id() == QUuid(id))
            return night;
    return nullptr;
}
} // namespace

QString TestHooks::seedAnalysedNight(double minutes, double snoringShare, int seed) {
    const QString wav = QDir::temp().filePath(QStringLiteral("dormivox-test-night-%1-%2-%3.wav")
                                                  .arg(minutes).arg(snoringShare).arg(seed));
    QString error;
    if (!writeDemoNightWav(wav, {minutes / 60.0, std::uint64_t(seed), snoringShare, 22050}, &error))
        return {};
    NightOptions options;
    options.recordingMode = QStringLiteral("Snore Only");
    options.start = QDateTime(QDate(2025, 3, 12), QTime(23, 10));
    const NightResult result = NightPipeline(store_.mainContext()).analyzeFile(wav, options);
    QFile::remove(wav);
    return result.session ? result.session->idString() : QString();
}

void TestHooks::setNightValue(const QString& id, const QString& field, const QVariant& value) {
    const SessionPtr night = storedNight(store_.mainContext(), id);
    if (!night)
        return;
    if (field == QLatin1String("bdi"))
        night->setBdi(value.toFloat());
    else if (field == QLatin1String("breathFlowScore"))
        night->setBreathFlowScore(value.toFloat());
    else if (field == QLatin1String("endDate"))
        night->setEndDate(value.isNull() ? std::nullopt : std::optional<QDateTime>(value.toDateTime()));
    else if (field == QLatin1String("factorIDs"))
        night->setFactorIDs(value.toStringList());
    else if (field == QLatin1String("silent")) {
        // Every segment becomes silence at the same time and level.
        const std::vector<SegmentPtr> segments = night->segments();
        for (const SegmentPtr& segment : segments) {
            night->removeSegment(segment);
            night->addSegment(std::make_shared<SleepSegment>(segment->startTime(), SnoreLevel::silence,
                                                             BreathLabel::normal, segment->energydB()));
        }
    } else if (field == QLatin1String("clipCount")) {
        const auto clips = night->audioSamples();
        for (std::size_t i = std::size_t(std::max(0, value.toInt())); i < clips.size(); ++i)
            night->removeAudioSample(clips[i]);
    }
    store_.mainContext().save();
    edited_.push_back(night);
}

void TestHooks::resetPlayers() {
    players_.opened.clear();
    players_.state = FakePlayerState();
}

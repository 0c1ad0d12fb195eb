#include "TestHooks.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "services/DemoNightGenerator.h"
#include "viewmodels/NightPipeline.h"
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

namespace {
SessionPtr storedNight(ModelContainer& store, const QString& id) {
    const auto nights = store.mainContext().fetchSessions();
    if (!nights)
        return nullptr;
    for (const SessionPtr& night : *nights)
        if (night->id() == QUuid(id))
            return night;
    return nullptr;
}
} // namespace

QString TestHooks::analyzeNight(double daysAgo, double minutes, int seed, double snoringShare,
                                const QStringList& factorIDs, const QStringList& remedyIDs) {
    const QString path = recordings_.filePath(QStringLiteral("night-%1.wav").arg(seed));
    DemoNightOptions demo;
    demo.hours = minutes / 60;
    demo.seed = std::uint64_t(seed);
    demo.snoringShare = snoringShare;
    demo.sampleRate = 16000;
    QString error;
    if (!writeDemoNightWav(path, demo, &error))
        return {};
    NightOptions options;
    options.start = clock_.now().addSecs(qint64(-daysAgo * 86400));
    options.factorIDs = factorIDs;
    options.remedyIDs = remedyIDs;
    const NightResult result = NightPipeline(store_.mainContext()).analyzeFile(path, options);
    return result.session ? result.session->id().toString(QUuid::WithoutBraces) : QString();
}

QString TestHooks::insertNight(double daysAgo, double hours, double snoreScore,
                               double breathFlowScore, int rating, const QString& notes,
                               const QStringList& factorIDs, const QStringList& remedyIDs) {
    SleepSession::Fields fields;
    fields.startDate = clock_.now().addSecs(qint64(-daysAgo * 86400)).toUTC();
    fields.endDate = fields.startDate.addSecs(qint64(hours * 3600));
    fields.snoreScore = float(snoreScore);
    fields.breathFlowScore = float(breathFlowScore);
    if (rating >= 0)
        fields.restRating = rating;
    if (!notes.isEmpty())
        fields.notes = notes;
    fields.factorIDs = factorIDs;
    fields.remedyIDs = remedyIDs;
    const SessionPtr night = SleepSession::create(fields);
    store_.mainContext().insert(night);
    store_.mainContext().save();
    return night->id().toString(QUuid::WithoutBraces);
}

void TestHooks::rateNight(const QString& id, int rating) {
    if (const SessionPtr night = storedNight(store_, id)) {
        night->setRestRating(rating);
        store_.mainContext().save();
    }
}

void TestHooks::deleteAllNights() {
    const auto nights = store_.mainContext().fetchSessions();
    for (const SessionPtr& night : nights.value_or(std::vector<SessionPtr>{}))
        store_.mainContext().remove(night);
    store_.mainContext().save();
}

int TestHooks::clipCount(const QString& id) const {
    const SessionPtr night = storedNight(store_, id);
    return night ? int(night->audioSamples().size()) : -1;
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

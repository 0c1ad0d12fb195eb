/*
 * Lets the QML screen tests set up and inspect state that lies behind the screens: the manual
 * clock, the scripted capture and analyzer, stored nights and their audio, the log, health access,
 * notifications and clip players. Calls take and return plain values, and a night is named by its
 * id as text, which later calls look up in the store again. Lookups that fail answer with -1,
 * false or an empty result instead of stopping the test. The calls that use the application
 * context need it installed first, and settings, log and notifications are shared by the whole
 * process, so changes last until a test resets them.
 */
#include "TestHooks.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "services/DemoNightGenerator.h"
#include "viewmodels/NightPipeline.h"
#include "platform/AudioInputFile.h"
#include "services/AudioRecordingService.h"
#include <cmath>
#include "models/AppPaths.h"
#include "viewmodels/RecordViewModel.h"
#include "FakeClipPlayers.h"
#include "models/AppLogger.h"
#include "models/SleepRecords.h"
#include "platform/AudioFiles.h"
#include "platform/NotificationCenter.h"
#include "services/HealthKitService.h"
#include "services/SessionAudioStorage.h"
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <cmath>
#include <QQuickItem>
#include <QUuid>
#include <functional>

TestHooks::TestHooks(ManualScheduler& clock, FakeCapture& capture, FakeAnalyzer& analyzer,
                     ModelContainer& store, QObject* parent)
    : QObject(parent), clock_(clock), capture_(capture), analyzer_(analyzer), store_(store) {}

void TestHooks::advanceClock(double seconds) { clock_.advance(seconds); }

// The settings object is shared, so a value changed by one test would otherwise reach the next. A
// setting not listed here keeps its last value.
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

// A session that is not idle is stopped before it is reset. The failure armed by failNextStart is
// cleared too, so it cannot spill into the next test.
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

// -1 means the fetch failed, which keeps it apart from 0 for an empty store.
int TestHooks::storedNightCount() const {
    const auto nights = store_.mainContext().fetchSessions();
    return nights ? int(nights->size()) : -1;
}

namespace {
// The id is parsed before it is compared, so it matches with or without braces. Null stands both
// for a failed fetch and for an id that is not stored.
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

// Generates a recording and runs the night pipeline over it, so the stored results come from a
// real analysis, unlike those of insertNight. The result is empty if the file could not be written
// or no session came out.
QString TestHooks::analyzeNight(double daysAgo, double minutes, int seed, double snoringShare,
                                const QStringList& factorIDs, const QStringList& remedyIDs) {
    // Only the seed is in the name, so a second call with the same seed writes to the same path.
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
    // Fractions of a day count: 1.5 days ago is 129600 seconds before the manual clock's time.
    options.start = clock_.now().addSecs(qint64(-daysAgo * 86400));
    options.factorIDs = factorIDs;
    options.remedyIDs = remedyIDs;
    const NightResult result = NightPipeline(store_.mainContext()).analyzeFile(path, options);
    return result.session ? result.session->id().toString(QUuid::WithoutBraces) : QString();
}

// Stores a night straight from the given values, with no audio and no analysis.
QString TestHooks::insertNight(double daysAgo, double hours, double snoreScore,
                               double breathFlowScore, int rating, const QString& notes,
                               const QStringList& factorIDs, const QStringList& remedyIDs) {
    SleepSession::Fields fields;
    fields.startDate = clock_.now().addSecs(qint64(-daysAgo * 86400)).toUTC();
    fields.endDate = fields.startDate.addSecs(qint64(hours * 3600));
    fields.snoreScore = float(snoreScore);
    fields.breathFlowScore = float(breathFlowScore);
    // A negative rating leaves the night unrated, while 0 is stored as a rating.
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

void TestHooks::deleteAllNights() { removeAllNights(); }

// Feeds the recording in buffer by buffer and moves the clock by each buffer's length, so
// scheduled work keeps step with the sound. It returns false when no file input is running or when
// a pump delivers nothing.
bool TestHooks::pumpAudio(double seconds) {
    auto* input = realCapture_ ? qobject_cast<FileAudioInput*>(realCapture_->currentInput()) : nullptr;
    if (!input)
        return false;
    // Rounded to whole buffers: 60 seconds at 22050 Hz with 4096 frames each is 322.998, so 323
    // pumps. Less than half a buffer gives no pump at all, and the call returns true.
    const auto buffers = std::lround(seconds * input->sampleRate() / AudioInput::kBufferFrames);
    bool delivered = true;
    for (long i = 0; i < buffers && delivered; ++i) {
        delivered = input->pump();
        clock_.advance(double(AudioInput::kBufferFrames) / input->sampleRate());
    }
    return delivered;
}

// Emits the capture's signals directly, so the listeners get exact values without any audio being
// delivered.
void TestHooks::feedCapture(double elapsed, double level, const QList<float>& waveform) {
    emit capture_.elapsedTimeChanged(elapsed);
    emit capture_.currentLevelChanged(float(level));
    emit capture_.waveformSamplesChanged(waveform);
}

// Delivers one piece of audio with a loud result queued and writing made to fail. The flag is on
// only around this delivery, so later ones are not affected.
void TestHooks::loseClip(double elapsed) {
    analyzer_.script.push_back(SnoreLevel::loud);
    capture_.failWrites = true;
    capture_.deliver(elapsed);
    capture_.failWrites = false;
}

// --- Stored audio, the log, the health store, notifications and the clip players.

namespace {
QString audioFolder(const QString& folder) {
    return QDir(SessionAudioStorage(AppLogger::shared()).sessionAudioDirectory().value_or(QString()))
        .filePath(folder);
}

// The cast is unchecked. It holds because the test setup installs a FakeClipPlayers as the
// context's players.
FakeClipPlayers& clipPlayers() {
    return *static_cast<FakeClipPlayers*>(AppContext::current().players);
}

// A health store that is present and gives one fixed answer to the permission request, with a
// message only on refusal and only if the caller passed a place for it.
class ScriptedHealthStore final : public HealthStore {
public:
    explicit ScriptedHealthStore(bool grants) : grants_(grants) {}
    bool isHealthDataAvailable() const override { return true; }
    bool requestSleepAnalysisAuthorization(QString* error) override {
        if (!grants_ && error)
            *error = QStringLiteral("The user refused");
        return grants_;
    }

private:
    bool grants_;
};
} // namespace

// Defined here, where HealthKitService is a complete type, as destroying the service held in
// health_ requires.
TestHooks::~TestHooks() = default;

QString TestHooks::audioRoot() const {
    return SessionAudioStorage(AppLogger::shared()).sessionAudioDirectory().value_or(QString());
}

void TestHooks::removeAudioRoot() { QDir(audioRoot()).removeRecursively(); }

// Writes real AAC files named in steps of five: three clips become clip_0, clip_5 and clip_10.
// addNightWithClips builds its record paths by the same pattern, so the two must change together.
void TestHooks::writeClips(const QString& folder, int count, double seconds) {
    QDir().mkpath(audioFolder(folder));
    const int rate = 16000;
    std::vector<float> samples(std::size_t(seconds * rate));
    // A quiet sine: 0.05 radians per sample at 16000 Hz is about 127 Hz.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(double(i) * 0.05));
    for (int i = 0; i < count; ++i)
        writeAacM4a(QDir(audioFolder(folder)).filePath(QStringLiteral("clip_%1.m4a").arg(5 * i)),
                    samples.data(), samples.size(), rate);
}

void TestHooks::writeAudioFile(const QString& folder, const QString& name, const QString& text) {
    QDir().mkpath(audioFolder(folder));
    QFile file(QDir(audioFolder(folder)).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

void TestHooks::writeLargeAudioFile(const QString& folder, double megabytes) {
    QDir().mkpath(audioFolder(folder));
    QFile file(QDir(audioFolder(folder)).filePath(QStringLiteral("large.bin")));
    // Setting the length is enough to give the file its size, without producing the data: 2.5
    // megabytes is 2621440 bytes.
    if (file.open(QIODevice::WriteOnly))
        file.resize(qint64(megabytes * 1048576.0));
}

bool TestHooks::audioFileExists(const QString& folder, const QString& name) const {
    return QFileInfo::exists(QDir(audioFolder(folder)).filePath(name));
}

// Creates an eight-hour night whose clips exist both as records and as files. The start goes back
// by calendar days, which keeps the time of day, where insertNight counts seconds.
QString TestHooks::addNightWithClips(int daysAgo, int clips) {
    SleepSessionFields fields;
    fields.startDate = clock_.now().addDays(-daysAgo);
    fields.endDate = fields.startDate.addSecs(8 * 3600);
    fields.snoreScore = 20;
    auto night = SleepSession::create(fields);
    // The clip with i = 1 starts at second 5 and points to clip_5.m4a. Only the first clip gets
    // true as its last argument.
    for (int i = 0; i < clips; ++i)
        night->addAudioSample(std::make_shared<AudioSample>(
            5.0 * i, 5, QStringLiteral("AudioSessions/%1/clip_%2.m4a").arg(night->idString()).arg(5 * i),
            SnoreLevel::loud, i == 0));
    store_.mainContext().insert(night);
    store_.mainContext().save();
    writeClips(night->idString(), clips, 1);
    return night->idString();
}

// Compares the id as text, so it must be written just as idString gives it. -1 means a failed
// fetch or an unknown night, 0 a night without clips.
int TestHooks::clipRecordCount(const QString& nightId) const {
    const auto nights = store_.mainContext().fetchSessions();
    if (nights)
        for (const SessionPtr& night : *nights)
            if (night->idString() == nightId)
                return int(night->audioSamples().size());
    return -1;
}

void TestHooks::removeAllNights() {
    const auto nights = store_.mainContext().fetchSessions();
    if (!nights)
        return;
    for (const SessionPtr& night : *nights)
        store_.mainContext().remove(night);
    store_.mainContext().save();
}

int TestHooks::clipCount(const QString& id) const {
    const SessionPtr night = storedNight(store_, id);
    return night ? int(night->audioSamples().size()) : -1;
}

// Flushing first gets waiting log lines into the file before it is cut to nothing; otherwise they
// could land after the test's text.
void TestHooks::writeLog(const QString& text) {
    AppLogger::shared().flush();
    QFile file(AppLogger::shared().logFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString TestHooks::readLogFile() const {
    // Lines still waiting in the logger would be missing from the text without this.
    AppLogger::shared().flush();
    QFile file(AppLogger::shared().logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An empty mode means no health store, "grant" one that permits access, and any other text one
// that refuses it.
void TestHooks::setHealthStore(const QString& mode) {
    std::unique_ptr<HealthStore> store;
    if (mode.isEmpty())
        store = std::make_unique<UnavailableHealthStore>();
    else
        store = std::make_unique<ScriptedHealthStore>(mode == QLatin1String("grant"));
    health_ = std::make_unique<HealthKitService>(std::move(store));
    // The context holds a plain pointer while health_ owns the service. Changing a copy and
    // installing that keeps the other entries as they were.
    AppContext context = AppContext::current();
    context.health = health_.get();
    AppContext::install(std::move(context));
}

// Walks the item tree under root and returns the controls a screen reader could not name, each by
// its object name or, failing that, its class name. A root that is not a quick item gives an empty
// list.
QStringList TestHooks::unnamedControls(QObject* root) const {
    static const QList<QAccessible::Role> controls = {
        QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
        QAccessible::ComboBox, QAccessible::MenuItem, QAccessible::Slider, QAccessible::SpinBox,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::ListItem, QAccessible::EditableText};
    // Without a screen reader's bridge (offscreen) controls take their roles only when told that
    // one listens, and a control's text, which it would announce, is not copied to its name then.
    QAccessible::setActive(true);
    QStringList unnamed;
    // A std::function because the lambda has to call itself for the children.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // A hidden or fully transparent item ends the walk for its whole subtree.
        if (!item->isVisible() || item->opacity() == 0)
            return;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        const QAccessible::Role role = face ? face->role() : QAccessible::NoRole;
        // The role is tested first because face may be null: its role is then NoRole, which is not
        // in the list, so the name is not asked for. A button without a name passes if it has a
        // text, while an edit field with only a text is reported.
        if (controls.contains(role) && face->text(QAccessible::Name).trimmed().isEmpty() &&
            // What a field holds is not its name.
            (role == QAccessible::EditableText || item->property("text").toString().trimmed().isEmpty()))
            unnamed << (item->objectName().isEmpty() ? QString::fromUtf8(item->metaObject()->className())
                                                     : item->objectName());
        // A picker's or a stepper's own field is part of it, named by it.
        if (role == QAccessible::ComboBox || role == QAccessible::SpinBox)
            return;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (auto* item = qobject_cast<QQuickItem*>(root))
        walk(item);
    return unnamed;
}

// Hours and minutes are not padded, so an alarm at 07:00 reads "sleep_alarm@7:0".
QStringList TestHooks::pendingNotifications() const {
    QStringList ids;
    for (const NotificationRequest& request : NotificationCenter::shared().pendingRequests())
        ids << QStringLiteral("%1@%2:%3").arg(request.identifier).arg(request.hour).arg(request.minute);
    return ids;
}

void TestHooks::clearNotifications() {
    QStringList ids;
    for (const NotificationRequest& request : NotificationCenter::shared().pendingRequests())
        ids << request.identifier;
    NotificationCenter::shared().removePendingNotificationRequests(ids);
}

namespace {
// The lock covers the lookup in the list, not later use of the record. The index follows creation
// order and must be below playerCount.
FakeClipPlayerState& player(int index) {
    const QMutexLocker locked(&clipPlayers().lock);
    return *clipPlayers().made.at(index);
}
} // namespace

int TestHooks::playerCount() const {
    const QMutexLocker locked(&clipPlayers().lock);
    return int(clipPlayers().made.size());
}
bool TestHooks::playerPlaying(int index) const { return player(index).playing; }
double TestHooks::playerTime(int index) const { return player(index).currentTime; }
void TestHooks::setPlayerTime(int index, double seconds) { player(index).currentTime = seconds; }
void TestHooks::finishPlayer(int index) {
    auto& state = player(index);
    state.playing = false;
    state.currentTime = 0; // as the system's player does at a file's end
}
// The test setup points the documents directory at its own temporary one, so the path lies there.
QString TestHooks::temporaryPath(const QString& name) const {
    return QDir(documentsDirectory()).filePath(name);
}

// An empty text counts as written: write then returns 0, and only a negative result is an error.
bool TestHooks::writeTextFile(const QString& path, const QString& text) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// A file that cannot be opened and an empty one both give an empty text.
QString TestHooks::readTextFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString TestHooks::clipboardText() const { return QGuiApplication::clipboard()->text(); }

// Like analyzeNight, but with a fixed start, ten minutes after the time at which the setup's clock
// begins, and with the recording deleted after the analysis.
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

// Changes one field of a stored night, chosen by name, and saves. An unknown night is left alone
// without an error, and an unknown field name changes nothing. A null endDate takes the end away.
void TestHooks::setNightValue(const QString& id, const QString& field, const QVariant& value) {
    const SessionPtr night = storedNight(store_, id);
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
        // The loop runs over its own copy of the list, as it removes from and adds to the night's
        // segments on the way.
        for (const SegmentPtr& segment : segments) {
            night->removeSegment(segment);
            night->addSegment(std::make_shared<SleepSegment>(segment->startTime(), SnoreLevel::silence,
                                                             BreathLabel::normal, segment->energydB()));
        }
    } else if (field == QLatin1String("clipCount")) {
        // Keeps the first clips and removes the rest: a value of 2 on five clips removes those at
        // 2, 3 and 4. A negative value counts as 0, and one above the number of clips removes
        // nothing.
        const auto clips = night->audioSamples();
        for (std::size_t i = std::size_t(std::max(0, value.toInt())); i < clips.size(); ++i)
            night->removeAudioSample(clips[i]);
    }
    store_.mainContext().save();
    edited_.push_back(night);
}

// Lists a path for each player made since the last reset, in creation order, whether or not it was
// played. Paths the factory refused are not in it.
QStringList TestHooks::playedFiles() const {
    QStringList paths;
    for (const auto& player : clipPlayers().made)
        paths.append(player->path);
    return paths;
}

// Only the list is emptied, and indexes start from 0 again. Players still in use keep their own
// share of their records.
void TestHooks::resetPlayers() { clipPlayers().made.clear(); }

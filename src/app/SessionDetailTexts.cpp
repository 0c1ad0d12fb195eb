/*
 * Turns the night held by a ResultsViewModel into strings, flags and lists ready for display. The
 * ResultsFormat functions format plain values; the SessionDetailTexts getters fetch the session or
 * clips afresh on each call and pass the values on, so no text is cached. A single signal,
 * changed, tells readers to read the getters again, after a language change as well as after a new
 * view model. Getters also work with no view model or no session, and then return empty, zero or
 * default values.
 */
#include "app/SessionDetailTexts.h"
#include "app/AttachViewModel.h"
#include "models/AppSettings.h"
#include "models/CatalogItem.h"
#include "models/Localization.h"
#include "services/DecimalFormat.h"
#include "viewmodels/ResultsViewModel.h"
#include <QLocale>
#include <algorithm>

namespace ResultsFormat {

namespace {
constexpr float kElevatedBdi = 12;      // events per hour
constexpr float kStableBreathFlow = 90; // percent

// The result follows the order of ids, not of the catalogue. An id the catalogue does not know is
// dropped silently, so the list can be shorter than ids, and an id given twice yields two chips.
// Names are localized at the time of the call.
template <typename Item> QVariantList chips(const QStringList& ids, const std::vector<std::shared_ptr<Item>>& catalogue) {
    QVariantList list;
    for (const QString& id : ids) {
        const auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& i) { return i->id() == id; });
        if (it != catalogue.end())
            list.append(QVariantMap{{"name", (*it)->localizedName()}, {"icon", (*it)->iconName()}});
    }
    return list;
}
} // namespace

QString bdiText(float bdi, bool english) {
    return QStringLiteral("BDI: ") + fixedDecimal(bdi, 1) + QLatin1Char('/') + (english ? QStringLiteral("hr") : QStringLiteral("час"));
}

// The two limits treat their edge differently: a BDI of exactly 12 is not elevated, while a flow
// score of exactly 90 is stable.
bool isBdiElevated(float bdi) { return bdi > kElevatedBdi; }
bool isBreathFlowStable(float score) { return score >= kStableBreathFlow; }

// The caller supplies the unit in both languages as UTF-8 literals; only the number is formatted
// here.
QString amountText(double value, const char* english, const char* russian, bool isEnglish) {
    return fixedDecimal(value, 1) + QLatin1Char(' ') + QString::fromUtf8(isEnglish ? english : russian);
}

QString shareText(float percentage) { return QLatin1Char('(') + fixedDecimal(percentage, 0) + QStringLiteral("%)"); }

// The index counts from zero and the text from one: index 2 of 5 reads "3 / 5".
QString positionText(int index, int count) { return QStringLiteral("%1 / %2").arg(index + 1).arg(count); }

// A raw value that names no level is treated as quiet. clip() makes the same choice for the
// level's name, so icon and name agree; change both together.
QString levelIcon(const QString& raw) {
    switch (enumFromRaw<SnoreLevel>(raw).value_or(SnoreLevel::quiet)) {
    case SnoreLevel::silence: return QStringLiteral("moon.zzz");
    case SnoreLevel::noise: return QStringLiteral("speaker.wave.1");
    case SnoreLevel::quiet: return QStringLiteral("speaker.wave.1.fill");
    case SnoreLevel::light: return QStringLiteral("speaker.wave.2.fill");
    case SnoreLevel::loud: return QStringLiteral("speaker.wave.3.fill");
    case SnoreLevel::epic: return QStringLiteral("exclamationmark.triangle.fill");
    }
    // Reached only by a value outside the cases above; it repeats the icon for quiet.
    return QStringLiteral("speaker.wave.1.fill");
}

// The date is that of the local start: a night begun at 22:30 UTC is dated the next day in a zone
// three hours ahead. The locales are fixed by the app's language instead of the system's, so 12
// March 2025 reads "March 12, 2025" or "12 марта 2025 г.".
QString nightDate(const QDateTime& start, bool english) {
    const QDate date = start.toLocalTime().date();
    if (english)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d, yyyy"));
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, QStringLiteral("d MMMM yyyy")) + QStringLiteral(" г.");
}

QVariantList factorChips(const QStringList& ids) { return chips(ids, Factor::defaults()); }
QVariantList remedyChips(const QStringList& ids) { return chips(ids, Remedy::defaults()); }

} // namespace ResultsFormat

// Signal joined to signal: the texts are built on request, so announcing the change is enough to
// have them read again in the new language.
SessionDetailTexts::SessionDetailTexts(QObject* parent) : QObject(parent) {
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, &SessionDetailTexts::changed);
}

// The pointer is guarded and becomes null when the view model is destroyed, which the getters then
// treat as having none.
QObject* SessionDetailTexts::viewModel() const { return viewModel_.data(); }

// The view model's three signals are handed over together with changed, since a new session, new
// clips or another current clip each alter some of the texts. When attachViewModel returns false
// nothing is announced; otherwise the getters must be read again at once, without waiting for one
// of those signals.
void SessionDetailTexts::setViewModel(QObject* object) {
    if (!attachViewModel(this, viewModel_, object,
                         {&ResultsViewModel::sessionChanged, &ResultsViewModel::samplesChanged,
                          &ResultsViewModel::currentSampleIndexChanged},
                         &SessionDetailTexts::changed))
        return;
    emit changed();
}

namespace {
// Null when there is no view model or it has no session. The raw pointer does not keep the session
// alive, so use it within one getter and do not store it.
SleepSession* sessionOf(const QPointer<ResultsViewModel>& vm) { return vm ? vm->session().get() : nullptr; }
QString hhmm(const QDateTime& d) { return d.toLocalTime().toString(QStringLiteral("HH:mm")); }
} // namespace

QString SessionDetailTexts::formattedDate() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? ResultsFormat::nightDate(s->startDate(), isEnglish()) : QString();
}

QString SessionDetailTexts::formattedStartTime() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? hhmm(s->startDate()) : QString();
}

// False both without a session and for a session that has no end date.
bool SessionDetailTexts::hasEndDate() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s && s->endDate();
}

// hasEndDate has ruled out a missing session and a missing end, and both dereferences rely on that
// check coming first.
QString SessionDetailTexts::formattedEndTime() const {
    return hasEndDate() ? hhmm(*sessionOf(viewModel_)->endDate()) : QString();
}

QString SessionDetailTexts::formattedDuration() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? s->formattedDuration() : QString();
}

// Without a session the score is 0, which a reader cannot tell from a real score of 0.
double SessionDetailTexts::snoreScore() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? s->snoreScore() : 0;
}

QString SessionDetailTexts::formattedSnoreScore() const { return fixedDecimal(snoreScore(), 0); }

QString SessionDetailTexts::snoreScoreColor() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? s->snoreScoreColor() : QStringLiteral("green");
}

double SessionDetailTexts::breathFlowScore() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? s->breathFlowScore() : 0;
}

QString SessionDetailTexts::formattedBreathFlowScore() const { return fixedDecimal(breathFlowScore(), 0); }

// Without a session the score is 0, below the limit, so the answer is false.
bool SessionDetailTexts::breathFlowStable() const { return ResultsFormat::isBreathFlowStable(float(breathFlowScore())); }

// A missing session is shown as a BDI of 0 rather than as an empty text.
QString SessionDetailTexts::formattedBdi() const {
    const SleepSession* s = sessionOf(viewModel_);
    return ResultsFormat::bdiText(s ? s->bdi() : 0, isEnglish());
}

bool SessionDetailTexts::bdiElevated() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s && ResultsFormat::isBdiElevated(s->bdi());
}

QString SessionDetailTexts::formattedBreathingRate() const {
    const SleepSession* s = sessionOf(viewModel_);
    return ResultsFormat::amountText(s ? s->breathingRate() : 0, "br/min", "вд/мин", isEnglish());
}

// Rows keep the view model's order. The percentage becomes a fraction for drawing, 37.5 giving
// 0.375, and is clamped so that a sum slightly off, such as 100.2, cannot exceed 1; formattedShare
// uses the unclamped percentage.
QVariantList SessionDetailTexts::breakdown() const {
    QVariantList rows;
    if (!viewModel_)
        return rows;
    for (const SnoreLevelShare& share : viewModel_->snoreLevelBreakdown())
        rows.append(QVariantMap{{"level", rawValue(share.level)},
                                {"name", localizedName(share.level)},
                                {"formattedMinutes", ResultsFormat::amountText(share.minutes, "min", "мин", isEnglish())},
                                {"formattedShare", ResultsFormat::shareText(share.percentage)},
                                {"fraction", std::clamp(double(share.percentage) / 100.0, 0.0, 1.0)}});
    return rows;
}

QString SessionDetailTexts::formattedTotalSnore() const {
    SleepSession* s = sessionOf(viewModel_);
    return ResultsFormat::amountText(s ? s->totalSnoreMinutes() : 0, "min", "мин", isEnglish());
}

// The map is empty when no clip is current. The index refers to the sorted list and comes from a
// separate call, so it is checked against the list just fetched: with 3 clips only 0 to 2 pass,
// and with none nothing does.
QVariantMap SessionDetailTexts::clip() const {
    if (!viewModel_)
        return {};
    const auto samples = viewModel_->sortedAudioSamples();
    const int index = viewModel_->currentSampleIndex();
    if (index < 0 || index >= int(samples.size()))
        return {};
    const AudioSample& sample = *samples[std::size_t(index)];
    // An unknown raw level becomes quiet, so "level" always holds a known value, which may differ
    // from the one stored in the sample.
    const auto level = enumFromRaw<SnoreLevel>(sample.snoreLevelRaw()).value_or(SnoreLevel::quiet);
    return {{"formattedTimestamp", sample.formattedTimestamp()},
            {"levelName", localizedName(level)},
            {"levelIcon", ResultsFormat::levelIcon(sample.snoreLevelRaw())},
            {"level", rawValue(level)},
            {"formattedDuration", ResultsFormat::amountText(sample.duration(), "sec", "сек", isEnglish())},
            {"isProtected", sample.isProtected()}};
}

// Counts the same sorted list that clip() indexes, so number and clip belong together.
QString SessionDetailTexts::formattedPosition() const {
    if (!viewModel_)
        return {};
    return ResultsFormat::positionText(viewModel_->currentSampleIndex(), int(viewModel_->sortedAudioSamples().size()));
}

// Looks at the stored ids, not at the chips: ids absent from the catalogue still make this true
// although factorChips leaves them out. hasRemedies works the same way.
bool SessionDetailTexts::hasFactors() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s && !s->factorIDs().isEmpty();
}

bool SessionDetailTexts::hasRemedies() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s && !s->remedyIDs().isEmpty();
}

QVariantList SessionDetailTexts::factorChips() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? ResultsFormat::factorChips(s->factorIDs()) : QVariantList();
}

QVariantList SessionDetailTexts::remedyChips() const {
    const SleepSession* s = sessionOf(viewModel_);
    return s ? ResultsFormat::remedyChips(s->remedyIDs()) : QVariantList();
}

// The levels are written out because silence gets no entry; a level added to the enum has to be
// added here by hand.
QVariantList SessionDetailTexts::snoreLegend() const {
    QVariantList list;
    for (SnoreLevel level : {SnoreLevel::noise, SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic})
        list.append(QVariantMap{{"raw", rawValue(level)}, {"name", localizedName(level)}});
    return list;
}

// Takes whatever allCases lists, in its order, so unlike snoreLegend it needs no edit when a label
// is added there.
QVariantList SessionDetailTexts::breathLegend() const {
    QVariantList list;
    for (BreathLabel label : allCases<BreathLabel>())
        list.append(QVariantMap{{"raw", rawValue(label)}, {"name", localizedName(label)}});
    return list;
}

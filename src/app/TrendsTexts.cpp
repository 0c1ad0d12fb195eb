/*
 * Turns the figures of an attached TrendsViewModel into text and rows for QML. Only the view model
 * pointer is stored: the getters format anew on each read, and changed makes QML read them again
 * after new figures, another view model or another language. With no view model the averages and
 * the change are formatted from 0 and the rows are empty.
 */
#include "app/TrendsTexts.h"
#include "app/AttachViewModel.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "viewmodels/ReviewFormat.h"
#include <cmath>

namespace {
QVariantList rows(const std::vector<CorrelationResult>& results) {
    QVariantList list;
    // Read once, so the whole list is in one language.
    const bool english = isEnglish();
    for (const auto& result : results)
        list.append(correlationRow(result, english));
    return list;
}
} // namespace

QVariantMap correlationRow(const CorrelationResult& r, bool english) {
    return {{"name", r.name},
            {"iconName", r.iconName},
            {"countText", nightCountText(r.sessionCount, english)},
            {"changeText", formatSignedPercent(r.percentChange)},
            {"worse", r.percentChange > 0}};
}

TrendsTexts::TrendsTexts(QObject* parent) : QObject(parent) {
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, &TrendsTexts::changed);
}

void TrendsTexts::setViewModel(QObject* viewModel) {
    if (!attachViewModel(this, viewModel_, viewModel, {&TrendsViewModel::trendsChanged}, &TrendsTexts::changed))
        return;
    emit viewModelChanged();
    emit changed();
}

QString TrendsTexts::formattedAverageSnoreScore() const {
    return formatScore(viewModel_ ? viewModel_->averageSnoreScore() : 0);
}
QString TrendsTexts::formattedAverageBreathFlow() const {
    return formatPercent(viewModel_ ? viewModel_->averageBreathFlow() : 0);
}
bool TrendsTexts::breathFlowGood() const {
    return viewModel_ && viewModel_->averageBreathFlow() >= 90;
}
QString TrendsTexts::formattedAverageRestRating() const {
    return formatRating(viewModel_ ? viewModel_->averageRestRating() : 0);
}
QString TrendsTexts::formattedChange() const {
    // The sign is dropped because changeRising carries it: -12 and 12 give the same text.
    return formatPercent(std::fabs(viewModel_ ? viewModel_->snoreScoreChange() : 0));
}
// No view model counts as a change of 0, in step with formattedChange.
bool TrendsTexts::changeRising() const { return !viewModel_ || viewModel_->snoreScoreChange() >= 0; }
QVariantList TrendsTexts::factorRows() const {
    return viewModel_ ? rows(viewModel_->factorCorrelations()) : QVariantList();
}
QVariantList TrendsTexts::remedyRows() const {
    return viewModel_ ? rows(viewModel_->remedyCorrelations()) : QVariantList();
}

QStringList TrendsTexts::timeRangeNames() const {
    QStringList names;
    for (TimeRange range : allCases<TimeRange>())
        names.append(displayName(range));
    return names;
}

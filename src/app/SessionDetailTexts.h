#pragma once
// What the results screen shows, as display texts and conditions computed from its
// ResultsViewModel: header times, scores with their formats and thresholds, the breakdown rows,
// the current clip row and position, and the factor and remedy chips. Every text is produced
// again when the night, the clips or the language change.
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

class ResultsViewModel;

/// The rules behind the texts, for one language (true = English).
namespace ResultsFormat {
/// "BDI: %.1f/hr" (Russian unit "час").
QString bdiText(float bdi, bool english);
/// More than 12 events an hour.
bool isBdiElevated(float bdi);
/// 90 and up.
bool isBreathFlowStable(float score);
/// "%.1f unit".
QString amountText(double value, const char* english, const char* russian, bool isEnglish);
/// "(%.0f%)".
QString shareText(float percentage);
/// "i / n" with the 1-based position.
QString positionText(int index, int count);
/// The clip-row symbol of a level by raw value; an unknown value counts as quiet.
QString levelIcon(const QString& raw);
/// The night's date in the language's date style ("March 12, 2025", "12 марта 2025 г.").
QString nightDate(const QDateTime& start, bool english);
/// Chips {name, icon} for the ids found in the built-in factor or remedy catalogue, in id order.
QVariantList factorChips(const QStringList& ids);
QVariantList remedyChips(const QStringList& ids);
} // namespace ResultsFormat

class SessionDetailTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedDate READ formattedDate NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedStartTime READ formattedStartTime NOTIFY changed FINAL)
    Q_PROPERTY(bool hasEndDate READ hasEndDate NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedEndTime READ formattedEndTime NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedDuration READ formattedDuration NOTIFY changed FINAL)
    Q_PROPERTY(double snoreScore READ snoreScore NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedSnoreScore READ formattedSnoreScore NOTIFY changed FINAL)
    Q_PROPERTY(QString snoreScoreColor READ snoreScoreColor NOTIFY changed FINAL)
    Q_PROPERTY(double breathFlowScore READ breathFlowScore NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedBreathFlowScore READ formattedBreathFlowScore NOTIFY changed FINAL)
    Q_PROPERTY(bool breathFlowStable READ breathFlowStable NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedBdi READ formattedBdi NOTIFY changed FINAL)
    Q_PROPERTY(bool bdiElevated READ bdiElevated NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedBreathingRate READ formattedBreathingRate NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedTotalSnore READ formattedTotalSnore NOTIFY changed FINAL)
    Q_PROPERTY(QVariantMap clip READ clip NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedPosition READ formattedPosition NOTIFY changed FINAL)
    Q_PROPERTY(bool hasFactors READ hasFactors NOTIFY changed FINAL)
    Q_PROPERTY(bool hasRemedies READ hasRemedies NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList factorChips READ factorChips NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList remedyChips READ remedyChips NOTIFY changed FINAL)
    /// Legends {raw, name}: noise to epic for the night chart, the three breathing labels.
    Q_PROPERTY(QVariantList snoreLegend READ snoreLegend NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList breathLegend READ breathLegend NOTIFY changed FINAL)
public:
    explicit SessionDetailTexts(QObject* parent = nullptr);
    QObject* viewModel() const;
    void setViewModel(QObject* viewModel);

    QString formattedDate() const;
    QString formattedStartTime() const;
    bool hasEndDate() const;
    QString formattedEndTime() const;
    QString formattedDuration() const;
    double snoreScore() const;
    QString formattedSnoreScore() const;
    QString snoreScoreColor() const;
    double breathFlowScore() const;
    QString formattedBreathFlowScore() const;
    bool breathFlowStable() const;
    QString formattedBdi() const;
    bool bdiElevated() const;
    QString formattedBreathingRate() const;
    QVariantList breakdown() const;
    QString formattedTotalSnore() const;
    QVariantMap clip() const;
    QString formattedPosition() const;
    bool hasFactors() const;
    bool hasRemedies() const;
    QVariantList factorChips() const;
    QVariantList remedyChips() const;
    QVariantList snoreLegend() const;
    QVariantList breathLegend() const;

signals:
    void changed();

private:
    QPointer<ResultsViewModel> viewModel_;
};

#pragma once
// What the trends screen prints, made from the trends controller: the summary values, the change
// and the effect rows. Re-emitted when the figures or the language change.
#include "viewmodels/TrendsViewModel.h"
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class TrendsTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_DISABLE_COPY_MOVE(TrendsTexts)
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged FINAL)
    Q_PROPERTY(QString formattedAverageSnoreScore READ formattedAverageSnoreScore NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedAverageBreathFlow READ formattedAverageBreathFlow NOTIFY changed FINAL)
    Q_PROPERTY(bool breathFlowGood READ breathFlowGood NOTIFY changed FINAL)
    Q_PROPERTY(QString formattedAverageRestRating READ formattedAverageRestRating NOTIFY changed FINAL)
    /// Size of the Snore Score change ("12%"); its direction is changeRising.
    Q_PROPERTY(QString formattedChange READ formattedChange NOTIFY changed FINAL)
    /// The change is 0 or more (shown red, arrow up).
    Q_PROPERTY(bool changeRising READ changeRising NOTIFY changed FINAL)
    /// [{name, iconName, countText, changeText, worse}] in the controller's order.
    Q_PROPERTY(QVariantList factorRows READ factorRows NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList remedyRows READ remedyRows NOTIFY changed FINAL)
    /// The period picker's segments in the current language.
    Q_PROPERTY(QStringList timeRangeNames READ timeRangeNames NOTIFY changed FINAL)

public:
    explicit TrendsTexts(QObject* parent = nullptr);

    QObject* viewModel() const { return viewModel_; }
    void setViewModel(QObject* viewModel);

    QString formattedAverageSnoreScore() const;
    QString formattedAverageBreathFlow() const;
    bool breathFlowGood() const;
    QString formattedAverageRestRating() const;
    QString formattedChange() const;
    bool changeRising() const;
    QVariantList factorRows() const;
    QVariantList remedyRows() const;
    QStringList timeRangeNames() const;

signals:
    void viewModelChanged();
    void changed();

private:
    QPointer<TrendsViewModel> viewModel_;
};

/// One effect row of the trends screen in the given language.
QVariantMap correlationRow(const CorrelationResult& result, bool english);

#pragma once
// The review controllers as QML types: a screen writes `ResultsViewModel { sessionId: id }` and
// the store, clock and players come from the installed AppContext.
#include "app/AppContext.h"
#include "viewmodels/CalendarMonth.h"
#include "viewmodels/HistoryViewModel.h"
#include "viewmodels/ResultsViewModel.h"
#include "viewmodels/TrendsViewModel.h"
#include <QQmlEngine>

class QmlResultsViewModel : public ResultsViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ResultsViewModel)
    /// The stored night to review (its UUID, with or without braces); unknown ids show nothing.
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged FINAL)
public:
    explicit QmlResultsViewModel(QObject* parent = nullptr);
    QString sessionId() const { return sessionId_; }
    void setSessionId(const QString& id);
signals:
    void sessionIdChanged();

private:
    QString sessionId_;
};

class QmlHistoryViewModel : public HistoryViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryViewModel)
public:
    explicit QmlHistoryViewModel(QObject* parent = nullptr);
};

class QmlTrendsViewModel : public TrendsViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TrendsViewModel)
public:
    explicit QmlTrendsViewModel(QObject* parent = nullptr);
};

class QmlCalendarMonth : public CalendarMonth {
    Q_OBJECT
    QML_NAMED_ELEMENT(CalendarMonth)
public:
    explicit QmlCalendarMonth(QObject* parent = nullptr);
};

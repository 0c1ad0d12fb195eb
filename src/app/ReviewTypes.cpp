/*
 * Connects the review controllers to the installed AppContext, which their constructors read, so
 * it must be in place before QML creates one. History and trends get the model context at
 * construction; results gets it only once an id finds a stored night.
 */
#include "app/ReviewTypes.h"
#include "models/ModelContext.h"
#include <QUuid>

QmlResultsViewModel::QmlResultsViewModel(QObject* parent)
    : ResultsViewModel(AppContext::current().resultsDependencies(), parent) {}

void QmlResultsViewModel::setSessionId(const QString& id) {
    // Setting the same id again does not repeat the setup.
    if (id == sessionId_)
        return;
    sessionId_ = id;
    emit sessionIdChanged();
    if (const SessionPtr session = findStoredSession(id))
        setup(session, AppContext::current().mainContext);
}

QmlHistoryViewModel::QmlHistoryViewModel(QObject* parent)
    : HistoryViewModel(*AppContext::current().scheduler, AppContext::current().deleteSessionAudio,
                       parent) {
    setModelContext(AppContext::current().mainContext);
}

QmlTrendsViewModel::QmlTrendsViewModel(QObject* parent)
    : TrendsViewModel(*AppContext::current().scheduler, parent) {
    setModelContext(AppContext::current().mainContext);
}

QmlCalendarMonth::QmlCalendarMonth(QObject* parent)
    : CalendarMonth(*AppContext::current().scheduler, parent) {}

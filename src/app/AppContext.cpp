/*
 * Keeps one process-wide context that install() replaces whole and screens read through current(),
 * and looks a stored night up in its main context.
 */
#include "app/AppContext.h"
#include "models/ModelContext.h"
#include <QUuid>

namespace {
AppContext& installed() {
    static AppContext context;
    return context;
}
} // namespace

const AppContext& AppContext::current() { return installed(); }

void AppContext::install(AppContext context) { installed() = std::move(context); }

ResultsDependencies AppContext::resultsDependencies() const {
    // Dereferences both pointers, so players and scheduler must have been installed before.
    return {*players, *scheduler, metrics, exporter};
}

SessionPtr findStoredSession(const QString& id) {
    ModelContext* context = AppContext::current().mainContext;
    const QUuid uuid(id);
    if (!context || uuid.isNull())
        return nullptr;
    return context->fetchSession(uuid).value_or(nullptr);
}

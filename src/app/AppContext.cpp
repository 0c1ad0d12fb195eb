#include "app/AppContext.h"

namespace {
AppContext& installed() {
    static AppContext context;
    return context;
}
} // namespace

const AppContext& AppContext::current() { return installed(); }

void AppContext::install(AppContext context) { installed() = std::move(context); }

ResultsDependencies AppContext::resultsDependencies() const {
    return {*players, *scheduler, metrics, exporter};
}

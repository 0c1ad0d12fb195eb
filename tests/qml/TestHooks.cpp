#include "TestHooks.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "viewmodels/RecordViewModel.h"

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

#pragma once
// The app-wide objects QML reads as singletons: the one night controller, the settings and the
// screen. They live in the app (or the test setup), not in the engine.
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "platform/DesktopScreenControl.h"
#include "viewmodels/RecordViewModel.h"
#include <QJSEngine>
#include <QQmlEngine>

namespace qmlsingleton {
/// Hands an object the engine must not delete.
template <typename T> T* keptByCpp(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace qmlsingleton

struct RecordViewModelForeign {
    Q_GADGET
    QML_FOREIGN(RecordViewModel)
    QML_NAMED_ELEMENT(RecordViewModel)
    QML_SINGLETON
public:
    static RecordViewModel* create(QQmlEngine*, QJSEngine*) {
        return qmlsingleton::keptByCpp(AppContext::current().recordViewModel);
    }
};

struct AppSettingsForeign {
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON
public:
    static AppSettings* create(QQmlEngine*, QJSEngine*) {
        return qmlsingleton::keptByCpp(&AppSettings::shared());
    }
};

struct ScreenControlForeign {
    Q_GADGET
    QML_FOREIGN(DesktopScreenControl)
    QML_NAMED_ELEMENT(ScreenControl)
    QML_SINGLETON
public:
    static DesktopScreenControl* create(QQmlEngine*, QJSEngine*) {
        return qmlsingleton::keptByCpp(AppContext::current().screen);
    }
};

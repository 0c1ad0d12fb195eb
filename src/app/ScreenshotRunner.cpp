/*
 * Walks a QML plan of shots and saves a window image of each in every language and theme. Loading
 * the plan fills a queue; each step then takes one entry, applies its settings, runs its prepare
 * function, waits, grabs the window and moves to the next. Language and theme are
 * application-wide, so the shots must run strictly one after another.
 */
#include "app/ScreenshotRunner.h"
#include "models/AppSettings.h"
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {
constexpr auto kPlanUrl = "qrc:/qt/qml/Dormivox/ScreenshotPlan.qml";
// Long enough for the splash fade and the screens' own animations to end.
constexpr int kFirstSettleMs = 2600;
constexpr int kSettleMs = 450;
} // namespace

ScreenshotRunner::ScreenshotRunner(QQmlEngine& engine, QQuickWindow& window, QString directory)
    : engine_(engine), window_(window), directory_(std::move(directory)) {}

bool ScreenshotRunner::loadPlan() {
    QQmlComponent component(&engine_, QUrl(QLatin1String(kPlanUrl)));
    plan_ = component.create();
    if (!plan_) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    // The caller owns what the component creates; parenting it here keeps the plan alive as long
    // as the runner, since later steps read it again.
    plan_->setParent(this);
    const int count = plan_->property("shots").value<QJSValue>().property("length").toInt();
    // Theme changes inside language, so 5 shots make 20 entries: English light, English dark, then
    // the same in Russian.
    for (const char* language : {"en", "ru"})
        for (const char* theme : {"Light", "Dark"})
            for (int i = 0; i < count; ++i) {
                const QString name = plan_->property("shots").value<QJSValue>().property(quint32(i))
                                         .property(QStringLiteral("name")).toString();
                queue_.append({name, QLatin1String(language), QLatin1String(theme), i});
            }
    return true;
}

void ScreenshotRunner::start() {
    if (!QDir().mkpath(directory_) || !loadPlan()) {
        QCoreApplication::exit(1);
        return;
    }
    QTimer::singleShot(kFirstSettleMs, this, &ScreenshotRunner::next);
}

void ScreenshotRunner::next() {
    // An empty queue ends the run, and a single failure along the way makes the exit code 1.
    if (queue_.isEmpty()) {
        std::printf("Screenshots: %s\n", qPrintable(QDir(directory_).absolutePath()));
        QCoreApplication::exit(failures_ == 0 ? 0 : 1);
        return;
    }
    const Shot shot = queue_.takeFirst();
    AppSettings::shared().setAppLanguage(shot.language);
    AppSettings::shared().setAppTheme(shot.theme);
    QJSValue prepare = plan_->property("shots").value<QJSValue>().property(quint32(shot.index))
                           .property(QStringLiteral("prepare"));
    const QJSValue result = prepare.call({engine_.toScriptValue(static_cast<QObject*>(&window_))});
    // A failed prepare is counted, but the shot is still taken after the default wait.
    if (result.isError()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(shot.name), qPrintable(result.toString()));
        ++failures_;
    }
    // A prepare function can return a number to set its own wait in milliseconds.
    const int settle = result.isNumber() ? result.toInt() : kSettleMs;
    // The next step starts only after the grab, so its settings cannot leak into this image.
    QTimer::singleShot(settle, this, [this, shot] {
        grab(shot);
        next();
    });
}

void ScreenshotRunner::grab(const Shot& shot) {
    const QString file = QDir(directory_).filePath(
        QStringLiteral("%1-%2-%3.png").arg(shot.name, shot.language, shot.theme.toLower()));
    if (!window_.grabWindow().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++failures_;
    }
}

#pragma once
// Renders the screens for people to look at: every shot of the plan (qml/ScreenshotPlan.qml), in
// English and Russian, light and dark, into DIR/<shot>-<language>-<theme>.png. Each shot's
// prepare(window) puts the window into its state; the runner then lets it settle and grabs it.
#include <QObject>
#include <QString>

class QQmlEngine;
class QQuickWindow;

class ScreenshotRunner : public QObject {
    Q_OBJECT
public:
    ScreenshotRunner(QQmlEngine& engine, QQuickWindow& window, QString directory);
    /// Starts; quits the application with 0 when every picture is written, 1 otherwise.
    void start();

private:
    struct Shot {
        QString name;
        QString language;
        QString theme;
        int index;
    };
    bool loadPlan();
    void next();
    void grab(const Shot& shot);

    QQmlEngine& engine_;
    QQuickWindow& window_;
    QString directory_;
    QObject* plan_ = nullptr;
    QList<Shot> queue_;
    int failures_ = 0;
};

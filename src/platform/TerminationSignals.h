#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the main thread (through a self-pipe, the only
// async-signal-safe way), so the app can save the night before it quits.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    /// Installs the handlers; one instance per process.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    /// SIGTERM or SIGINT arrived; signalNumber says which.
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

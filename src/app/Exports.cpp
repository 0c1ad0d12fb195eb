/*
 * Serves the screens' export and import calls from the app's one store. sessionCSV, allNightsCSV
 * and backup do their work before returning, while makeAllNightsCSV and makeBackup pass the same
 * builders to exportFromStore and answer by signal. importBackup reads its file on a worker, whose
 * store calls travel back one at a time to the main thread through MainThreadImportTarget.
 * ImportGate ties that worker to abandonRunningImport, which has to run before the store is
 * closed. The busy and making flags are plain members, set and cleared on the main thread.
 */
#include "app/Exports.h"
#include "app/AppContext.h"
#include "app/OffMainThread.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "models/ModelContainer.h"
#include "models/ModelContext.h"
#include "platform/ConsoleLine.h"
#include "services/ExportService.h"
#include "services/ImportTarget.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

Exports::Exports(QObject* parent) : QObject(parent) {}

QString Exports::sessionCSV(const QString& sessionId) {
    const SessionPtr night = findStoredSession(sessionId);
    return night ? ExportService::shared().exportSessionToCSV(*night).value_or(QString())
                 : QString();
}

QString Exports::sessionReport(const QString& sessionId) {
    const SessionPtr night = findStoredSession(sessionId);
    return night ? ExportService::shared().generateSessionReport(*night) : QString();
}

namespace {
// No value means there was no context or the fetch gave nothing back. An empty list is a different
// case: a store without nights still reaches the exporter, while a missing value becomes an empty
// path.
std::optional<std::vector<SessionPtr>> storedNights(ModelContext* context) {
    return context ? context->fetchSessions(SortOrder::startDateDescending) : std::nullopt;
}

QString allNightsCSVOf(ModelContext* context) {
    const auto nights = storedNights(context);
    return nights ? ExportService::shared().exportAllSessionsToCSV(*nights).value_or(QString()) : QString();
}

QString backupOf(ModelContext* context, const BackupSettingsValues& settings) {
    // Not const, unlike the list in allNightsCSVOf, so that it can be moved into the exporter.
    auto nights = storedNights(context);
    return nights ? ExportService::shared().exportFullBackup(std::move(*nights), settings).value_or(QString())
                  : QString();
}

// Years of nights take a while to write, longer than a frame. The store allows readers beside its
// writer, so a worker reads what was last saved through a connection of its own; a store in
// memory is read where it lives. done(owner, path) comes on the main thread, after the call.
template <typename Make, typename Done>
void exportFromStore(Exports* owner, const QString& failure, Make make, Done done) {
    ModelContext* context = AppContext::current().mainContext;
    const QString store = context ? context->databasePath() : QString();
    // An empty path means a store in memory or no context at all. In the second case make gets
    // null, which storedNights turns into an empty result.
    if (store.isEmpty()) {
        const QString path = make(context);
        // Queued although the path is already known: the caller gets its true first and the signal
        // afterwards, just as when a worker does the writing.
        QMetaObject::invokeMethod(owner, [owner, path, done] { done(owner, path); }, Qt::QueuedConnection);
        return;
    }
    runOffMainThread(owner,
                     [store, failure, make] {
                         QString error;
                         const auto reader = ModelContainer::openReadOnly(store, &error);
                         if (!reader) {
                             writeConsoleLine(failure + error);
                             return QString();
                         }
                         // The whole export has to be finished inside this expression, since the
                         // context belongs to reader, which is closed when the lambda returns.
                         return make(&reader->mainContext());
                     },
                     done);
}
} // namespace

QString Exports::allNightsCSV() { return allNightsCSVOf(AppContext::current().mainContext); }

bool Exports::makeAllNightsCSV() {
    if (makingAllNightsCSV_)
        return false;
    // Set before the work starts, so that a second request made while the file is being written is
    // refused.
    makingAllNightsCSV_ = true;
    exportFromStore(this, QStringLiteral("Error exporting all sessions CSV: "), allNightsCSVOf,
                    [](Exports* self, QString path) {
                        // Cleared before the signal, so that a handler of allNightsCSVMade can
                        // start the next export at once.
                        self->makingAllNightsCSV_ = false;
                        emit self->allNightsCSVMade(path);
                    });
    return true;
}

QString Exports::backup() {
    return backupOf(AppContext::current().mainContext, BackupSettingsValues::from(AppSettings::shared()));
}

bool Exports::makeBackup() {
    if (makingBackup_)
        return false;
    makingBackup_ = true;
    // A copy taken on the main thread before the worker starts. The file then holds the settings
    // of the moment the backup was asked for, and the worker does not read AppSettings while a
    // screen may be changing it.
    const BackupSettingsValues settings = BackupSettingsValues::from(AppSettings::shared());
    exportFromStore(this, QStringLiteral("Error exporting backup: "),
                    [settings](ModelContext* context) { return backupOf(context, settings); },
                    [](Exports* self, QString path) {
                        self->makingBackup_ = false;
                        emit self->backupMade(path);
                    });
    return true;
}

namespace {
// What the main thread and a running import share, so that the app can stop one before it takes
// the store down: the worker asks nothing more of the main thread once abandoned.
struct ImportGate {
    // Guards running, and is what finished waits on. The abandoned flag is atomic instead, because
    // the worker polls it without taking the lock.
    std::mutex mutex;
    std::condition_variable finished;
    bool running = false;
    std::atomic<bool> abandoned = false;
};

ImportGate& importGate() {
    static ImportGate gate;
    return gate;
}

// Nights deleted per frame when a failed import is undone.
constexpr int kUndoNightsPerCall = 8;

// Carries each store call of an import running on a worker to the main thread, which owns the
// context, and waits for it; a frame is drawn between two nights. Gives up when the app is
// closing or the import was abandoned, as the main thread then answers no more.
class MainThreadImportTarget final : public ImportTarget {
public:
    explicit MainThreadImportTarget(ModelContext* context)
        : inner_(std::make_shared<NightByNightImportTarget>(*context)), context_(context) {}
    bool beginBatch() override {
        return onMain([](NightByNightImportTarget& t) { return t.beginBatch(); }, false);
    }
    std::optional<bool> contains(const QUuid& id) override {
        return onMain([id](NightByNightImportTarget& t) { return t.contains(id); }, std::optional<bool>());
    }
    bool store(const SessionPtr& night) override {
        return onMain([night](NightByNightImportTarget& t) { return t.store(night); }, false);
    }
    bool commitBatch() override {
        return onMain([](NightByNightImportTarget& t) { return t.commitBatch(); }, false);
    }
    void rollbackBatch() override {
        // Each pass is one queued call, so the main thread can draw between two portions. The
        // fallback answer is true, which ends the loop when the main thread answers no more; false
        // would keep it spinning for good.
        while (!onMain([](NightByNightImportTarget& t) { return t.undoSome(kUndoNightsPerCall); }, true)) {
        }
    }
    QString lastError() override {
        return onMain([](NightByNightImportTarget& t) { return t.lastError(); },
                      QStringLiteral("the import was stopped as the app closed"));
    }

private:
    static bool givenUp() { return importGate().abandoned || QCoreApplication::closingDown(); }

    // The call keeps what it uses alive: after a give-up it may still run.
    template <typename F, typename R> R onMain(F call, R unanswered) {
        // Runs call in the context's thread and blocks the worker until the answer is there, or
        // returns unanswered after a give-up. It must not be used from the main thread: the queued
        // call could not run while its own thread waits for it.
        if (givenUp())
            return unanswered;
        // Shared between this frame and the queued lambda, so that an answer given after a give-up
        // still has a promise to write to.
        auto answer = std::make_shared<std::promise<R>>();
        std::future<R> future = answer->get_future();
        QMetaObject::invokeMethod(context_, [answer, call, inner = inner_] {
            answer->set_value(call(*inner));
        }, Qt::QueuedConnection);
        // An answer ends the wait at once; the 20 ms only bound how long a give-up can go
        // unnoticed. A wait without a limit would deadlock with abandonRunningImport, which blocks
        // the very thread that should answer.
        while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (givenUp())
                return unanswered;
        return future.get();
    }

    std::shared_ptr<NightByNightImportTarget> inner_;
    ModelContext* context_;
};
} // namespace

void Exports::abandonRunningImport() {
    ImportGate& gate = importGate();
    // Has to come before the wait: the worker may be waiting for this thread at that moment, and
    // only the flag lets it go on to its end.
    gate.abandoned = true;
    std::unique_lock lock(gate.mutex);
    // Returns at once when no import is running, as the condition is tested before sleeping.
    gate.finished.wait(lock, [&] { return !gate.running; });
    // Lowered again so that a later import in the same process is not refused by its worker.
    gate.abandoned = false;
}

bool Exports::importBackup(const QUrl& file) {
    if (busy_)
        return false;
    ModelContext* context = AppContext::current().mainContext;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.path();
    busy_ = true;
    emit busyChanged();
    if (!context || path.isEmpty()) {
        // Reported through the event loop too, so that importFinished does not arrive before this
        // call has returned true.
        QMetaObject::invokeMethod(this, [this] { finishImport(false); }, Qt::QueuedConnection);
        return true;
    }
    {
        // Raised here and not in the worker: otherwise abandonRunningImport, called before the
        // worker got going, would see nothing to wait for. The block ends the lock before the work
        // starts.
        std::lock_guard lock(importGate().mutex);
        importGate().running = true;
    }
    runOffMainThread(this,
                     [path, context] {
                         ImportReport report;
                         // An import abandoned before its worker got a turn skips the file and the
                         // store altogether.
                         if (!importGate().abandoned) {
                             MainThreadImportTarget target(context);
                             report = ExportService::importNights(path, target);
                         }
                         // Comes after target is gone, so once running is false this worker makes
                         // no further store calls and the waiting thread may go on.
                         std::lock_guard lock(importGate().mutex);
                         importGate().running = false;
                         importGate().finished.notify_all();
                         return report;
                     },
                     [](Exports* self, ImportReport report) {
                         // Settings are applied back on the main thread, and only after a
                         // successful import, so a failed one leaves them as they were.
                         if (report.ok)
                             report.settings.applyTo(AppSettings::shared());
                         self->finishImport(report.ok);
                     });
    return true;
}

void Exports::finishImport(bool ok) {
    // Lowered before importFinished, so that a handler may start another import straight away.
    busy_ = false;
    emit busyChanged();
    if (ok)
        emit importFinished({{"ok", true},
                             {"title", localized("Import successful", "Импорт выполнен успешно")},
                             {"message", localized("All sessions restored successfully",
                                                   "Все сессии успешно восстановлены")}});
    else
        emit importFinished({{"ok", false},
                             {"title", localized("Import error", "Ошибка импорта")},
                             {"message", localized("Could not read the file. Check the format.",
                                                   "Не удалось прочитать файл. Проверьте формат.")}});
}

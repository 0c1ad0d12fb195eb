#pragma once
// Where a backup import stores its nights. The import reads and checks the file on whatever
// thread runs it; the store is touched only through this, so a target over a context owned by
// another thread can carry each call there.
#include "models/SleepRecords.h"
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class ModelContext;

class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    virtual bool beginBatch() = 0;
    /// Whether a night with this id is stored already; none when the store could not answer.
    virtual std::optional<bool> contains(const QUuid& id) = 0;
    /// Inserts and saves one night into the open batch; false when the save failed.
    virtual bool store(const SessionPtr& night) = 0;
    virtual bool commitBatch() = 0;
    /// Undoes the batch, the night whose save failed included.
    virtual void rollbackBatch() = 0;
    virtual QString lastError() = 0;
};

/// The target over a context used on the calling thread and by nobody else meanwhile: the whole
/// import is one transaction.
class ContextImportTarget final : public ImportTarget {
public:
    explicit ContextImportTarget(ModelContext& context) : context_(context) {}
    bool beginBatch() override;
    std::optional<bool> contains(const QUuid& id) override;
    bool store(const SessionPtr& night) override;
    bool commitBatch() override;
    void rollbackBatch() override;
    QString lastError() override;

private:
    ModelContext& context_;
    SessionPtr failed_; ///< inserted, but its save failed
};

/// The target over a context that others save into while the import runs (the app's, reached
/// from a worker between frames). A transaction held open across those calls would take in every
/// other save, to be undone with the import or lost when the app quits; so each night is saved on
/// its own, and undoing the import deletes the nights it stored.
class NightByNightImportTarget final : public ImportTarget {
public:
    explicit NightByNightImportTarget(ModelContext& context) : context_(context) {}
    bool beginBatch() override;
    std::optional<bool> contains(const QUuid& id) override;
    bool store(const SessionPtr& night) override;
    bool commitBatch() override;
    void rollbackBatch() override;
    /// Deletes up to count of the nights this import stored; true when none is left to delete.
    /// When the store refuses, the deletions stay pending for the next save and this gives up.
    bool undoSome(int count);
    QString lastError() override;

private:
    ModelContext& context_;
    std::vector<QUuid> stored_; ///< ids only: the nights themselves are let go once saved
};

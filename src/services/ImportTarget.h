#pragma once
// Where a backup import stores its nights. The import reads and checks the file on whatever
// thread runs it; the store is touched only through this, so a target over a context owned by
// another thread can carry each call there.
#include "models/SleepRecords.h"
#include <QString>
#include <QUuid>

class ModelContext;

class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    virtual bool beginBatch() = 0;
    /// Whether a night with this id is stored already; an unanswered question counts as stored.
    virtual bool contains(const QUuid& id) = 0;
    /// Inserts and saves one night into the open batch; false when the save failed.
    virtual bool store(const SessionPtr& night) = 0;
    virtual bool commitBatch() = 0;
    /// Undoes the batch, the night whose save failed included.
    virtual void rollbackBatch() = 0;
    virtual QString lastError() = 0;
};

/// The target over a context used on the calling thread.
class ContextImportTarget final : public ImportTarget {
public:
    explicit ContextImportTarget(ModelContext& context) : context_(context) {}
    bool beginBatch() override;
    bool contains(const QUuid& id) override;
    bool store(const SessionPtr& night) override;
    bool commitBatch() override;
    void rollbackBatch() override;
    QString lastError() override;

private:
    ModelContext& context_;
    SessionPtr failed_; ///< inserted, but its save failed
};

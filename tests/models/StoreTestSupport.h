/*
 * Opens a model container on a file in a temporary directory and gives tests short access to its
 * context and sessions.
 */
#pragma once
// A store in a temporary directory that tests can close and reopen.
#include "models/ModelContainer.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        reopen();
    }
    void reopen() {
        // The old container must let go of the file before a new one opens it.
        container_.reset();
        QString error;
        container_ = ModelContainer::open(path(), &error);
        ASSERT_TRUE(container_) << error.toStdString();
    }
    QString path() const { return dir_.filePath(QStringLiteral("test.store")); }
    ModelContext& context() { return container_->mainContext(); }
    std::vector<SessionPtr> sessions(SortOrder order = SortOrder::none) {
        auto fetched = context().fetchSessions(order);
        EXPECT_TRUE(fetched.has_value()) << context().lastError().toStdString();
        return fetched.value_or(std::vector<SessionPtr>{});
    }

    // Declared before container_, so it is destroyed after it: the store closes before its
    // directory is deleted.
    QTemporaryDir dir_;
    std::unique_ptr<ModelContainer> container_;
};

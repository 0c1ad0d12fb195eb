#pragma once
// Shared pieces of the review controllers' tests: an in-memory store with nights built from a few
// fields, a language switch, and a player that plays only in memory.
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "common/FakePlayer.h"
#include <QDateTime>
#include <gtest/gtest.h>

class LanguageScope {
public:
    explicit LanguageScope(const QString& language) : saved_(AppSettings::shared().appLanguage()) {
        AppSettings::shared().setAppLanguage(language);
    }
    ~LanguageScope() { AppSettings::shared().setAppLanguage(saved_); }

private:
    QString saved_;
};

/// A night from its main fields, in the order tests most often need them.
struct NightSpec {
    NightSpec(QDateTime start, float snoreScore = 0, std::optional<int> restRating = {},
              std::optional<QString> notes = {}, QStringList factorIDs = {},
              QStringList remedyIDs = {}, double hours = 8, float breathFlowScore = 90)
        : start(std::move(start)), snoreScore(snoreScore), restRating(restRating),
          notes(std::move(notes)), factorIDs(std::move(factorIDs)), remedyIDs(std::move(remedyIDs)),
          hours(hours), breathFlowScore(breathFlowScore) {}
    QDateTime start;
    float snoreScore;
    std::optional<int> restRating;
    std::optional<QString> notes;
    QStringList factorIDs;
    QStringList remedyIDs;
    double hours;
    float breathFlowScore;
};

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : container_(ModelContainer::openInMemory()) {}

    ModelContext& context() { return container_->mainContext(); }

    SessionPtr addNight(const NightSpec& spec) {
        SleepSessionFields f;
        f.startDate = spec.start;
        f.endDate = spec.start.addSecs(qint64(spec.hours * 3600));
        f.snoreScore = spec.snoreScore;
        f.breathFlowScore = spec.breathFlowScore;
        f.restRating = spec.restRating;
        f.notes = spec.notes;
        f.factorIDs = spec.factorIDs;
        f.remedyIDs = spec.remedyIDs;
        auto session = SleepSession::create(f);
        context().insert(session);
        EXPECT_TRUE(context().save()) << context().lastError().toStdString();
        return session;
    }

    std::unique_ptr<ModelContainer> container_;
};

/// Local wall-clock instant.
inline QDateTime at(int y, int m, int d, int h = 23, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}


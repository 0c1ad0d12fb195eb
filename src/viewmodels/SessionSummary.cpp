/*
 * Flattens a night's own fields into a map that QML reads by key, so a renamed key breaks its
 * readers without a compile error.
 */
#include "viewmodels/SessionSummary.h"

// An absent end date, rating or notes becomes an invalid QVariant, which keeps an unrated night
// distinct from one rated 0.
QVariantMap sessionSummary(const SleepSession& s) {
    return {{"id", s.idString()},
            {"startDate", s.startDate()},
            {"endDate", s.endDate() ? QVariant(*s.endDate()) : QVariant()},
            {"formattedDuration", s.formattedDuration()},
            {"snoreScore", s.snoreScore()},
            {"snoreScoreColor", s.snoreScoreColor()},
            {"breathFlowScore", s.breathFlowScore()},
            {"bdi", s.bdi()},
            {"breathingRate", s.breathingRate()},
            {"sleepQuality", s.sleepQuality()},
            {"restRating", s.restRating() ? QVariant(*s.restRating()) : QVariant()},
            {"notes", s.notes() ? QVariant(*s.notes()) : QVariant()},
            {"factorIDs", s.factorIDs()},
            {"remedyIDs", s.remedyIDs()}};
}

#pragma once
// A night's fields as a QML-readable map, for the rows of the history and the results header.
// Reads only the night's own fields, never its segments, so building rows stays cheap.
#include "models/SleepRecords.h"
#include <QVariantMap>

QVariantMap sessionSummary(const SleepSession& session);

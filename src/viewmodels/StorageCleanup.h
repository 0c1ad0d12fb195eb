#pragma once
// "Delete old audio recordings", the store's half: every night loses its clip records, except the
// newest night when there are two or more nights; protected clips are not spared. The nights
// themselves, their segments and scores stay. Removing those nights' audio folders is the
// caller's half, left to it because it can take long (see SettingsController).
#include <QUuid>
#include <optional>
#include <vector>

class ModelContext;

/// Detaches the clips and saves; returns the nights whose audio folders are to go, oldest first.
/// Absent when the nights could not be fetched (then nothing changes).
std::optional<std::vector<QUuid>> detachOldAudio(ModelContext& context);

#pragma once
// "Delete old audio recordings": every night's audio folder goes, except the newest night's when
// there are two or more nights; protected clips are not spared. The nights themselves, their
// segments and scores stay; only their clip records are detached.
#include "viewmodels/HistoryViewModel.h"

class ModelContext;

/// Returns false when the nights could not be fetched (then nothing is deleted).
bool cleanupOldAudio(ModelContext& context, const SessionAudioDeleter& deleteSessionAudio);

/*
 * Deletes clip audio and detaches clip records night by night, then saves once after the last one.
 */
#include "viewmodels/StorageCleanup.h"
#include "models/ModelContext.h"

bool cleanupOldAudio(ModelContext& context, const SessionAudioDeleter& deleteSessionAudio) {
    auto nights = context.fetchSessions(SortOrder::startDateAscending);
    if (!nights)
        return false;
    // Ascending order puts the newest night at the back, so that is the one spared.
    if (nights->size() >= 2)
        nights->pop_back();
    for (const SessionPtr& night : *nights) {
        if (deleteSessionAudio)
            deleteSessionAudio(night->id());
        const auto samples = night->audioSamples(); // copy: detaching edits the list
        for (const auto& sample : samples)
            night->removeAudioSample(sample);
    }
    context.save();
    return true;
}

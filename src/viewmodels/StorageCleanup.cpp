#include "viewmodels/StorageCleanup.h"
#include "models/ModelContext.h"

std::optional<std::vector<QUuid>> detachOldAudio(ModelContext& context) {
    auto nights = context.fetchSessions(SortOrder::startDateAscending);
    if (!nights)
        return std::nullopt;
    if (nights->size() >= 2)
        nights->pop_back();
    std::vector<QUuid> ids;
    ids.reserve(nights->size());
    for (const SessionPtr& night : *nights)
        ids.push_back(night->id());
    // In the store at once: asking each night for its clips would load, and decode, all its
    // segments too. Only nights already loaded drop their clips in memory.
    if (!context.deleteStoredClips(ids))
        return std::nullopt;
    for (const SessionPtr& night : *nights) {
        if (!night->relationsLoaded())
            continue;
        const auto samples = night->audioSamples(); // copy: detaching edits the list
        for (const auto& sample : samples)
            night->removeAudioSample(sample);
    }
    context.save();
    return ids;
}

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
    for (const SessionPtr& night : *nights) {
        ids.push_back(night->id());
        const auto samples = night->audioSamples(); // copy: detaching edits the list
        for (const auto& sample : samples)
            night->removeAudioSample(sample);
    }
    context.save();
    return ids;
}

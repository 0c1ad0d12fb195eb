/*
 * Gives the snore level, breath label and recording mode their display texts by passing an English
 * and a Russian wording to localized(). These texts are separate from the raw strings in
 * RawValues, so rewording them does not affect what enumFromRaw() matches. The switches have no
 * default label, which lets a compiler warn when a new enumerator has no text.
 */
#include "models/RecordEnums.h"
#include "models/Localization.h"

QString localizedName(SnoreLevel level) {
    switch (level) {
    case SnoreLevel::silence: return localized("Silence", "Тишина");
    case SnoreLevel::noise: return localized("Noise", "Шум");
    case SnoreLevel::quiet: return localized("Quiet", "Тихий храп");
    case SnoreLevel::light: return localized("Light", "Лёгкий храп");
    case SnoreLevel::loud: return localized("Loud", "Громкий храп");
    case SnoreLevel::epic: return localized("Epic", "Очень громкий");
    }
    // Reached when level holds a number outside the enumerators, such as
    // static_cast<SnoreLevel>(6); the result is then a null string.
    return {};
}

QString localizedName(BreathLabel label) {
    switch (label) {
    case BreathLabel::normal: return localized("Normal", "Нормальное");
    case BreathLabel::reduced: return localized("Reduced", "Сниженное");
    case BreathLabel::low: return localized("Low", "Низкое");
    }
    return {};
}

// Display texts differ from the raw strings: snoreOnly shows "Snore samples" but its raw value is
// "Snore Only", so never feed this result to enumFromRaw().
QString localizedName(RecordingMode mode) {
    switch (mode) {
    case RecordingMode::snoreEpisodes: return localized("Snore episodes", "Эпизоды храпа");
    case RecordingMode::snoreEpisodesAndSounds:
        return localized("Snore episodes + sounds", "Эпизоды храпа + звуки");
    case RecordingMode::snoreOnly: return localized("Snore samples", "Образцы храпа");
    case RecordingMode::snoreAndSounds: return localized("Samples + sounds", "Образцы + звуки");
    }
    return {};
}

// The 1 minute and 5 second figures are literal text in both languages, so a change in recording
// behaviour has to be repeated here by hand.
QString description(RecordingMode mode) {
    switch (mode) {
    case RecordingMode::snoreEpisodes:
        return localized("Merges continuous snoring into episode files (gap >1 min = new episode)",
                         "Объединяет непрерывный храп в файлы-эпизоды (пауза >1 мин = новый эпизод)");
    case RecordingMode::snoreEpisodesAndSounds:
        return localized("Snore episodes + separate sound files",
                         "Эпизоды храпа + отдельные файлы звуков");
    case RecordingMode::snoreOnly:
        return localized("Records only detected snoring samples (5 sec each)",
                         "Записывает только обнаруженные образцы храпа (по 5 сек)");
    case RecordingMode::snoreAndSounds:
        return localized("Snoring samples + any sounds (talking, etc.)",
                         "Образцы храпа + любые звуки (разговоры во сне, и т.д.)");
    }
    return {};
}

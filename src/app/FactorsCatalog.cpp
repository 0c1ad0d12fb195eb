/*
 * Merges the built-in factors and remedies with the user's own into lists a picker can draw. Each
 * read fetches from the store again and builds fresh tiles, so nothing is cached here. Change
 * signals from the context and the language setting are passed on as the two property signals,
 * which make QML read the lists again.
 */
#include "app/FactorsCatalog.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/ModelContext.h"

template <typename Item>
QVariantList pickerTiles(const std::vector<std::shared_ptr<Item>>& builtIn,
                         const std::vector<std::shared_ptr<Item>>& stored) {
    QVariantList tiles;
    for (const auto& item : builtIn)
        tiles.append(QVariantMap{
            {"id", item->id()}, {"name", item->localizedName()}, {"icon", item->iconName()}});
    // Stored items that are not custom are skipped, so a built-in that also sits in the store
    // gives one tile, not two. With 3 built-ins and 5 stored items of which 2 are custom, the
    // result has 5 tiles.
    for (const auto& item : stored)
        if (item->isCustom())
            tiles.append(QVariantMap{
                {"id", item->id()}, {"name", item->name()}, {"icon", item->iconName()}});
    return tiles;
}
// The template's body is only in this source file, so each item type used elsewhere needs an
// instantiation here or the link fails.
template QVariantList pickerTiles(const std::vector<FactorPtr>&, const std::vector<FactorPtr>&);
template QVariantList pickerTiles(const std::vector<RemedyPtr>&, const std::vector<RemedyPtr>&);

FactorsCatalog::FactorsCatalog(QObject* parent)
    : FactorsCatalog(AppContext::current().mainContext, parent) {}

FactorsCatalog::FactorsCatalog(ModelContext* context, QObject* parent)
    : QObject(parent), context_(context) {
    if (context_) {
        connect(context_, &ModelContext::factorsChanged, this, &FactorsCatalog::factorsChanged);
        connect(context_, &ModelContext::remediesChanged, this, &FactorsCatalog::remediesChanged);
    }
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, [this] {
        emit factorsChanged();
        emit remediesChanged();
    });
}

QVariantList FactorsCatalog::factors() const {
    // With no context, or after a failed fetch, the list falls back to the built-ins alone.
    const auto stored = context_ ? context_->fetchFactors() : std::nullopt;
    return pickerTiles(Factor::defaults(), stored.value_or(std::vector<FactorPtr>{}));
}

QVariantList FactorsCatalog::remedies() const {
    const auto stored = context_ ? context_->fetchRemedies() : std::nullopt;
    return pickerTiles(Remedy::defaults(), stored.value_or(std::vector<RemedyPtr>{}));
}

QStringList FactorsCatalog::availableIcons() {
    return {"star.fill",     "heart.fill",          "bolt.fill",       "leaf.fill",
            "flame.fill",    "drop.fill",           "moon.fill",       "sun.max.fill",
            "wind",          "snowflake",           "pill.fill",       "cross.fill",
            "bandage.fill",  "eye.fill",            "hand.raised.fill", "figure.walk",
            "bed.double.fill", "cup.and.saucer.fill", "fork.knife",    "nose"};
}

void FactorsCatalog::addCustom(bool isRemedy, const QString& name, const QString& iconName) {
    // Only a zero-length name is refused, and silently; a name of spaces is stored. No signal is
    // emitted here, as the picker is refreshed through the context's own change signals.
    if (!context_ || name.isEmpty())
        return;
    if (isRemedy)
        Remedy::createCustom(*context_, name, iconName);
    else
        Factor::createCustom(*context_, name, iconName);
}

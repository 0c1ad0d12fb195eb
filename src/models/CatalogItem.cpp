/*
 * Holds the two built-in catalogues as constant tables and turns their rows into shared items.
 * defaults() builds its list from a table once, createCustom() makes a user item and puts it
 * through the ModelContext, and localizedName() goes back to the table for the English text.
 * Factor and Remedy differ only in table and type, so the work sits in templates that both call.
 */
#include "models/CatalogItem.h"
#include "models/Localization.h"
#include "models/ModelContext.h"
#include <QUuid>

namespace {
struct CatalogRow {
    const char* id;
    const char* name; // Russian, as stored
    const char* english;
    const char* icon;
};

// The id ties a row to its item: localizedNameOf() finds the English text by it and nights store
// it, so texts may be reworded but an id has to stay. Ids must also be unique within a table,
// since the first match wins.
constexpr CatalogRow kFactors[] = {
    {"congestion", "Заложен нос", "Nasal congestion", "nose"},
    {"alcohol", "Алкоголь", "Alcohol", "wineglass.fill"},
    {"tired", "Усталость", "Fatigue", "battery.25percent"},
    {"exercise", "Тренировка", "Exercise", "figure.run"},
    {"overate", "Переедание", "Overeating", "fork.knife"},
    {"antihistamine", "Антигистамины", "Antihistamines", "pills.fill"},
    {"stress", "Стресс", "Stress", "brain.head.profile"},
    {"back_sleep", "Сон на спине", "Back sleeping", "bed.double.fill"},
    {"cold", "Простуда", "Cold", "thermometer.medium"},
    {"allergy", "Аллергия", "Allergy", "aqi.medium"},
};

constexpr CatalogRow kRemedies[] = {
    {"nasal_strip", "Назальный пластырь", "Nasal strip", "bandage.fill"},
    {"positional_pillow", "Позиционная подушка", "Positional pillow", "bed.double.fill"},
    {"cpap", "CPAP", "CPAP", "wind"},
    {"nasal_dilator", "Расширитель ноздрей", "Nasal dilator", "nose"},
    {"mouthguard", "Капа", "Mouthguard", "mouth.fill"},
    {"humidifier", "Увлажнитель воздуха", "Humidifier", "humidity.fill"},
    {"side_sleep", "Сон на боку", "Side sleeping", "person.fill.turn.right"},
    {"throat_exercise", "Упражнения для горла", "Throat exercises", "figure.cooldown"},
    {"weight_loss", "Снижение веса", "Weight loss", "scalemass.fill"},
    {"nasal_spray", "Назальный спрей", "Nasal spray", "cross.vial.fill"},
};

template <typename T, std::size_t N>
std::vector<std::shared_ptr<T>> buildDefaults(const CatalogRow (&rows)[N]) {
    std::vector<std::shared_ptr<T>> items;
    for (const auto& row : rows)
        items.push_back(std::make_shared<T>(QString::fromUtf8(row.id), QString::fromUtf8(row.name),
                                            QString::fromUtf8(row.icon), false, true));
    return items;
}

// The item holds only the Russian name, so English is looked up at each call. "cold" gives "Cold";
// a custom UUID matches no row and falls through to name().
template <std::size_t N>
QString localizedNameOf(const CatalogItem& item, const CatalogRow (&rows)[N]) {
    if (!isEnglish())
        return item.name();
    for (const auto& row : rows)
        if (item.id() == QLatin1String(row.id))
            return QString::fromUtf8(row.english);
    return item.name();
}

template <typename T>
std::shared_ptr<T> createCustomItem(ModelContext& context, const QString& name,
                                    const QString& iconName) {
    auto item = std::make_shared<T>(newUpperCaseUuid(), name, iconName, true, true);
    context.insert(item);
    context.save(); // a failed save leaves the item pending; the picker still shows it
    return item;
}
} // namespace

CatalogItem::CatalogItem(QString id, QString name, QString iconName, bool isCustom, bool isActive)
    : id_(std::move(id)), name_(std::move(name)), iconName_(std::move(iconName)),
      isCustom_(isCustom), isActive_(isActive) {}

const std::vector<FactorPtr>& Factor::defaults() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const auto items = buildDefaults<Factor>(kFactors);
    return items;
}

QString Factor::localizedName() const { return localizedNameOf(*this, kFactors); }

FactorPtr Factor::createCustom(ModelContext& context, const QString& name, const QString& iconName) {
    return createCustomItem<Factor>(context, name, iconName);
}

const std::vector<RemedyPtr>& Remedy::defaults() {
    static const auto items = buildDefaults<Remedy>(kRemedies);
    return items;
}

QString Remedy::localizedName() const { return localizedNameOf(*this, kRemedies); }

RemedyPtr Remedy::createCustom(ModelContext& context, const QString& name, const QString& iconName) {
    return createCustomItem<Remedy>(context, name, iconName);
}

// The upper-case form keeps custom ids apart from the lower-case built-in ids, which are compared
// case-sensitively.
QString newUpperCaseUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

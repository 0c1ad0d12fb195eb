/*
 * Covers the built-in factor and remedy catalogues and their life in the store. The catalogue
 * tests read the default lists directly under a chosen language. The store tests change data
 * through context() and then call reopen(), so that what they read back has to have been saved.
 * Seeding is checked by comparing stored ids, in order, with the default lists.
 */
#include "StoreTestSupport.h"
#include "models/AppSettings.h"
#include <QRegularExpression>
#include <QSignalSpy>

namespace {
// Sets the shared language for one scope. The destructor restores the old value even when a failed
// ASSERT leaves the test early.
struct Language {
    explicit Language(const char* value) : saved(AppSettings::shared().appLanguage()) {
        AppSettings::shared().setAppLanguage(value);
    }
    ~Language() { AppSettings::shared().setAppLanguage(saved); }
    QString saved;
};

// Works for both factors and remedies and keeps their order, so comparing two results also
// compares the sequence.
template <typename T> QStringList ids(const std::vector<std::shared_ptr<T>>& items) {
    QStringList out;
    for (const auto& item : items)
        out.append(item->id());
    return out;
}

// Gives null for an id that is not in the catalogue. The callers dereference the result unchecked,
// so they must pass a known id.
FactorPtr defaultFactor(const char* id) {
    for (const auto& f : Factor::defaults())
        if (f->id() == QLatin1String(id))
            return f;
    return nullptr;
}
} // namespace

TEST(Catalogue, DefaultsInCatalogueOrder) {
    EXPECT_EQ(ids(Factor::defaults()).join(','),
              "congestion,alcohol,tired,exercise,overate,antihistamine,stress,back_sleep,cold,allergy");
    EXPECT_EQ(ids(Remedy::defaults()).join(','),
              "nasal_strip,positional_pillow,cpap,nasal_dilator,mouthguard,humidifier,side_sleep,"
              "throat_exercise,weight_loss,nasal_spray");
    // Comparing addresses shows that repeated calls return the same list, not a new copy.
    EXPECT_EQ(&Factor::defaults(), &Factor::defaults());
    for (const auto& r : Remedy::defaults())
        EXPECT_TRUE(!r->isCustom() && r->isActive());
    EXPECT_EQ(Remedy::defaults()[6]->iconName(), "person.fill.turn.right");
}

TEST(Catalogue, LocalizedNameFollowsLanguageAndExactId) {
    // The capital letter matters: "Alcohol" is not the catalogue id "alcohol", so this item keeps
    // its own name even in English.
    const Factor custom(QStringLiteral("Alcohol"), QStringLiteral("Мой фактор"), "star", true, true);
    {
        Language en("en");
        EXPECT_EQ(defaultFactor("tired")->localizedName(), "Fatigue");
        EXPECT_EQ(custom.localizedName(), "Мой фактор");
        EXPECT_EQ(Remedy::defaults()[2]->localizedName(), "CPAP");
    }
    for (const char* other : {"ru", "de", ""}) {
        Language lang(other);
        EXPECT_EQ(defaultFactor("tired")->localizedName(), QString::fromUtf8("Усталость"));
        EXPECT_EQ(Remedy::defaults()[2]->localizedName(), "CPAP");
    }
}

// Two items with the same name must still differ in id. No save() is called before reopen(), so
// createCustom has to store the item itself.
TEST_F(StoreFixture, CustomItemsGetFreshUpperCaseIdsAndAreSaved) {
    QSignalSpy spy(&context(), &ModelContext::factorsChanged);
    const auto a = Factor::createCustom(context(), "Кофе", "cup.and.saucer");
    const auto b = Factor::createCustom(context(), "Кофе", "cup.and.saucer");
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(uuid.match(a->id()).hasMatch()) << a->id().toStdString();
    EXPECT_NE(a->id(), b->id());
    EXPECT_TRUE(a->isCustom() && a->isActive());
    EXPECT_GE(spy.count(), 2);
    reopen();
    const auto stored = context().fetchFactors().value();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->id(), a->id());
    EXPECT_EQ(stored[0]->name(), QString::fromUtf8("Кофе"));
    EXPECT_EQ(stored[0]->iconName(), "cup.and.saucer");
    EXPECT_TRUE(stored[0]->isCustom());
}

TEST_F(StoreFixture, LiveQueryFollowsInsertsAndDeletes) {
    QSignalSpy spy(&context(), &ModelContext::remediesChanged);
    auto item = std::make_shared<Remedy>("x", "X", "wind", true, true);
    context().insert(item);
    EXPECT_EQ(spy.count(), 1);
    // The query already sees the inserted item before save().
    EXPECT_EQ(context().fetchRemedies()->size(), 1u);
    ASSERT_TRUE(context().save());
    // Compares pointers: after saving, the fetch hands out the very object that was inserted, not
    // a copy.
    EXPECT_EQ(context().fetchRemedies()->front(), item);
    context().remove(item);
    EXPECT_EQ(spy.count(), 3); // insert, save, remove
    EXPECT_TRUE(context().fetchRemedies()->empty());
    ASSERT_TRUE(context().save());
    reopen();
    EXPECT_EQ(context().fetchCount<Remedy>(), 0);
}

// The second seeding runs on a filled store and must add nothing, otherwise the ids would appear
// twice.
TEST_F(StoreFixture, FirstLaunchSeedsExactlyTheCatalogues) {
    seedDefaultData(context());
    reopen();
    seedDefaultData(context());
    EXPECT_EQ(ids(context().fetchFactors().value()), ids(Factor::defaults()));
    EXPECT_EQ(ids(context().fetchRemedies().value()), ids(Remedy::defaults()));
    EXPECT_EQ(context().fetchCount<SleepSession>(), 0);
}

// Emptiness is judged per type. One custom factor is enough to keep the default factors out, while
// the remedies, still empty, get their full list.
TEST_F(StoreFixture, SeedingFillsOnlyEmptyTypes) {
    Factor::createCustom(context(), "Мой", "star");
    reopen();
    seedDefaultData(context());
    reopen();
    const auto factors = context().fetchFactors().value();
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_TRUE(factors[0]->isCustom());
    EXPECT_EQ(ids(context().fetchRemedies().value()), ids(Remedy::defaults()));
}

/*
 * Hands the learn texts to QML as lists of maps. Both getters convert the content anew on each
 * read, so nothing here can go stale.
 */
#include "app/LearnCatalog.h"
#include "models/AppSettings.h"
#include "models/LearnContent.h"

namespace {
// The keys are the property names QML reads, and the list order is kept.
QVariantList toVariants(const QList<LearnArticle>& list) {
    QVariantList out;
    for (const LearnArticle& a : list)
        out.append(QVariantMap{{QStringLiteral("id"), a.id},
                               {QStringLiteral("title"), a.title},
                               {QStringLiteral("subtitle"), a.subtitle},
                               {QStringLiteral("iconName"), a.iconName},
                               {QStringLiteral("color"), a.color},
                               {QStringLiteral("content"), a.content}});
    return out;
}
} // namespace

LearnCatalog::LearnCatalog(QObject* parent) : QObject(parent) {
    // One signal serves both properties, so a language change makes QML read both lists again.
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this,
            &LearnCatalog::contentChanged);
}

QVariantList LearnCatalog::articles() const { return toVariants(LearnContent::articles()); }
QVariantList LearnCatalog::remedyCards() const { return toVariants(LearnContent::remedyCards()); }

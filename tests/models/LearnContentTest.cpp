/*
 * Guards the built-in articles and remedy cards in English and Russian. Order, icons and colours
 * are checked against fixed lists on the English side, and expectSameShape then holds the Russian
 * side to the same ids, icons, colours and figures. A number changed in one language only
 * therefore fails here.
 */
#include "models/LearnContent.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// The numbers a text mentions, in order of appearance (decimal commas read as points).
QStringList figures(QString text) {
    // Only a comma between two digits is replaced: "7,5" becomes "7.5", while "10, 20" stays two
    // numbers.
    text.replace(QRegularExpression(QStringLiteral("(\\d),(\\d)")), QStringLiteral("\\1.\\2"));
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    // Sorted as text, so a translation may mention the same figures in another order. Repeats are
    // kept, so a figure left out once still shows.
    found.sort();
    return found;
}

void expectSameShape(const QList<LearnArticle>& en, const QList<LearnArticle>& ru) {
    // Must stop here on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(en.size(), ru.size());
    for (qsizetype i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(en[i].id.toStdString());
        EXPECT_EQ(en[i].id, ru[i].id);
        EXPECT_EQ(en[i].iconName, ru[i].iconName);
        EXPECT_EQ(en[i].color, ru[i].color);
        EXPECT_EQ(figures(en[i].content), figures(ru[i].content)) << "translation keeps the figures";
    }
}
} // namespace

TEST(LearnContent, ArticlesInDisplayOrderWithTheirIconsAndColours) {
    const QStringList ids{"what_is_snoring", "sleep_apnea", "snore_score", "breathflow",
                          "sleep_quality", "sleep_hygiene", "positional_therapy"};
    const QStringList colors{"orange", "red", "cyan", "blue", "yellow", "indigo", "purple"};
    const auto& en = LearnContent::articlesEN();
    // Guards the indexing of the three parallel lists below. Adding an article means extending ids
    // and colors at the same position.
    ASSERT_EQ(en.size(), ids.size());
    for (qsizetype i = 0; i < en.size(); ++i) {
        EXPECT_EQ(en[i].id, ids[i]);
        EXPECT_EQ(en[i].color, colors[i]);
        EXPECT_FALSE(en[i].subtitle.isEmpty());
    }
    EXPECT_EQ(en[4].iconName, "star.fill");
    EXPECT_EQ(LearnContent::articlesRU()[2].title, QString::fromUtf8("Snore Score — что это?"));
    expectSameShape(en, LearnContent::articlesRU());
}

// size() counts UTF-16 units, so a Cyrillic letter counts as one, like a Latin one. Each body also
// needs at least one bullet at the start of a line.
TEST(LearnContent, EveryBodyIsBetween700And1500CharactersInBothLanguages) {
    for (const auto* list : {&LearnContent::articlesEN(), &LearnContent::articlesRU()})
        for (const LearnArticle& a : *list) {
            EXPECT_GE(a.content.size(), 700) << a.id.toStdString() << " " << a.title.toStdString();
            EXPECT_LE(a.content.size(), 1500) << a.id.toStdString() << " " << a.title.toStdString();
            EXPECT_TRUE(a.content.contains(QStringLiteral("\n• "))) << a.id.toStdString();
        }
}

TEST(LearnContent, RemedyCardsAreGreenWithoutSubtitle) {
    const auto& en = LearnContent::remedyCardsEN();
    ASSERT_EQ(en.size(), 5);
    EXPECT_EQ(en[0].id, "r_nasal_strip");
    EXPECT_EQ(en[3].content, "Myofunctional therapy strengthens tongue and throat muscles. 10-15 "
                             "minutes of exercises daily can reduce snoring by 36-59% in 3 months.");
    EXPECT_EQ(LearnContent::remedyCardsRU()[4].content,
              QString::fromUtf8("Сухой воздух раздражает слизистую и усиливает храп. Оптимальная "
                                "влажность в спальне — 40-60%."));
    // The sum is a temporary list holding the cards of both languages, and the loop keeps it alive
    // until it ends.
    for (const LearnArticle& card : en + LearnContent::remedyCardsRU()) {
        EXPECT_EQ(card.color, "green");
        EXPECT_TRUE(card.subtitle.isEmpty());
    }
    expectSameShape(en, LearnContent::remedyCardsRU());
}

// Compares addresses, so the selectors must return references to the existing lists. An unknown or
// empty language gets the Russian ones.
TEST(LearnContent, EnglishOnlyForEn) {
    EXPECT_EQ(&LearnContent::articles(QStringLiteral("en")), &LearnContent::articlesEN());
    EXPECT_EQ(&LearnContent::remedyCards(QStringLiteral("en")), &LearnContent::remedyCardsEN());
    for (const char* other : {"ru", "fr", ""}) {
        EXPECT_EQ(&LearnContent::articles(QString::fromLatin1(other)), &LearnContent::articlesRU());
        EXPECT_EQ(&LearnContent::remedyCards(QString::fromLatin1(other)),
                  &LearnContent::remedyCardsRU());
    }
}

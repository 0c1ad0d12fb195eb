#pragma once
// The built-in reading of the learn screen: seven articles about snoring, sleep apnea and the app's
// own scores, and five short remedy cards, in English and Russian. The lists are constant; which
// one is handed out follows the language setting at each call.
#include <QList>
#include <QString>
#include <array>

struct LearnArticle {
    QString id;       ///< the same in both languages
    QString title;
    QString subtitle; ///< empty for remedy cards
    QString iconName; ///< symbol name (qml/Icons.qml)
    QString color;    ///< a system colour name (Theme.systemColor)
    QString content;  ///< paragraphs and "•" lines separated by line breaks
};

namespace LearnContent {
const QList<LearnArticle>& articlesRU();
const QList<LearnArticle>& articlesEN();
const QList<LearnArticle>& remedyCardsRU();
const QList<LearnArticle>& remedyCardsEN();
/// English when appLanguage is "en", Russian otherwise.
const QList<LearnArticle>& articles(const QString& appLanguage);
const QList<LearnArticle>& remedyCards(const QString& appLanguage);
/// The same for the current setting.
const QList<LearnArticle>& articles();
const QList<LearnArticle>& remedyCards();
} // namespace LearnContent

/// Builds an entry from UTF-8 texts (the two language files).
LearnArticle learnArticle(const char* id, const char* title, const char* subtitle,
                          const char* iconName, const char* color, const char* content);

/// A remedy card's texts in one language (UTF-8).
struct RemedyCardText {
    const char* title;
    const char* content;
};
/// The five remedy cards in one language: nasal strips, CPAP, oral appliances, throat exercises,
/// humidifier. Ids, icons and colours are the same in both.
QList<LearnArticle> remedyCardsWith(const std::array<RemedyCardText, 5>& texts);

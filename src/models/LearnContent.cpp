#include "models/LearnContent.h"
#include "models/AppSettings.h"
#include "models/Localization.h"

LearnArticle learnArticle(const char* id, const char* title, const char* subtitle,
                          const char* iconName, const char* color, const char* content) {
    return {QString::fromUtf8(id),       QString::fromUtf8(title), QString::fromUtf8(subtitle),
            QString::fromUtf8(iconName), QString::fromUtf8(color), QString::fromUtf8(content)};
}

const QList<LearnArticle>& LearnContent::articles(const QString& appLanguage) {
    return isEnglishLanguage(appLanguage) ? articlesEN() : articlesRU();
}

const QList<LearnArticle>& LearnContent::remedyCards(const QString& appLanguage) {
    return isEnglishLanguage(appLanguage) ? remedyCardsEN() : remedyCardsRU();
}

const QList<LearnArticle>& LearnContent::articles() {
    return articles(AppSettings::shared().appLanguage());
}

const QList<LearnArticle>& LearnContent::remedyCards() {
    return remedyCards(AppSettings::shared().appLanguage());
}

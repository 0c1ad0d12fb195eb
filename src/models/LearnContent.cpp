/*
 * Picks the article and card lists for a language and builds their entries. The calls without an
 * argument read the current setting and pass it on, so a language change takes effect at the next
 * call. Texts come from the language lists, while the cards' ids and icons are added here.
 */
#include "models/LearnContent.h"
#include "models/AppSettings.h"
#include "models/Localization.h"

LearnArticle learnArticle(const char* id, const char* title, const char* subtitle,
                          const char* iconName, const char* color, const char* content) {
    return {QString::fromUtf8(id),       QString::fromUtf8(title), QString::fromUtf8(subtitle),
            QString::fromUtf8(iconName), QString::fromUtf8(color), QString::fromUtf8(content)};
}

QList<LearnArticle> remedyCardsWith(const std::array<RemedyCardText, 5>& texts) {
    struct Look {
        const char* id;
        const char* iconName;
    };
    // Kept once for both languages, so a card has the same id and icon in each.
    static constexpr std::array<Look, 5> looks{{{"r_nasal_strip", "bandage.fill"},
                                                {"r_cpap", "wind"},
                                                {"r_mouthguard", "mouth.fill"},
                                                {"r_exercises", "figure.cooldown"},
                                                {"r_humidifier", "humidity.fill"}}};
    QList<LearnArticle> cards;
    // Texts and looks are paired by position alone: texts[1] becomes "r_cpap" with the "wind"
    // icon. A language list in another order would put texts under the wrong id.
    for (std::size_t i = 0; i < looks.size(); ++i)
        cards.append(learnArticle(looks[i].id, texts[i].title, "", looks[i].iconName, "green",
                                  texts[i].content));
    return cards;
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

#pragma once
// The learn screen's articles and remedy cards in the current language, as QML reads them:
// `LearnContent.articles` and `LearnContent.remedyCards` (lists of {id, title, subtitle, iconName,
// color, content}), handed out again the moment the language changes.
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class LearnCatalog : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LearnCatalog)
    QML_NAMED_ELEMENT(LearnContent)
    QML_SINGLETON
    Q_PROPERTY(QVariantList articles READ articles NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList remedyCards READ remedyCards NOTIFY contentChanged FINAL)

public:
    explicit LearnCatalog(QObject* parent = nullptr);
    QVariantList articles() const;
    QVariantList remedyCards() const;

signals:
    void contentChanged();
};

#pragma once
// The language rule for QML: Texts.t("English", "Русский"). Bindings that call it re-evaluate when
// the language setting changes, because they read `language`.
#include <QObject>

class Texts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged FINAL)
public:
    static Texts& shared();
    QString language() const;
    Q_INVOKABLE QString t(const QString& english, const QString& russian) const;

signals:
    void languageChanged();

private:
    Texts();
};

#pragma once
// Height and weight as the user types them (onboarding and settings): the typed text is stored at
// once when it reads as a number, and the body-mass index is shown from the stored values.
#include <QObject>
#include <QQmlEngine>

class BodyData : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BodyData)
    QML_ELEMENT
    QML_SINGLETON
    /// Both height and weight are above 0.
    Q_PROPERTY(bool complete READ complete NOTIFY changed FINAL)
    Q_PROPERTY(bool hasBMI READ hasBMI NOTIFY changed FINAL)
    /// "BMI: 24.2" / "ИМТ: 24.2"; empty without a BMI.
    Q_PROPERTY(QString formattedBMI READ formattedBMI NOTIFY changed FINAL)
    /// The BMI is 25 or more (orange, with the snoring-risk line).
    Q_PROPERTY(bool overweight READ overweight NOTIFY changed FINAL)
public:
    explicit BodyData(QObject* parent = nullptr);

    /// The text a field should show after an edit: every "," becomes ".".
    Q_INVOKABLE static QString normalized(const QString& text);
    /// Stores the (normalised) text as the height in cm / weight in kg when it reads as a
    /// number; otherwise leaves the setting as it was. True when stored.
    Q_INVOKABLE bool enterHeight(const QString& text);
    Q_INVOKABLE bool enterWeight(const QString& text);

    bool complete() const;
    bool hasBMI() const;
    QString formattedBMI() const;
    bool overweight() const;

signals:
    void changed();
};

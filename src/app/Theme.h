#pragma once
// Colours and measures every screen shares: the colour skin's accents, light or dark from the
// `appTheme` setting, the system colours the screens name, the snoring-level and breathing-label
// colours, and spacing. Screens never repeat a colour literal.
#include <QColor>
#include <QObject>
#include <QQmlEngine>

class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed FINAL)
    /// The desktop prefers a dark scheme (the settings portal's color-scheme); light when unknown.
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY changed FINAL)
    Q_PROPERTY(QString skin READ skin NOTIFY changed FINAL)
    /// The skin draws the night-sky picture instead of a gradient.
    Q_PROPERTY(bool pictureSkin READ pictureSkin NOTIFY changed FINAL)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent NOTIFY changed FINAL)
    Q_PROPERTY(QColor background READ background NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryBackground READ secondaryBackground NOTIFY changed FINAL)
    Q_PROPERTY(QColor text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed FINAL)
    Q_PROPERTY(QStringList skinNames READ skinNames CONSTANT FINAL)
    Q_PROPERTY(int spacing READ spacing CONSTANT FINAL)
    Q_PROPERTY(int smallSpacing READ smallSpacing CONSTANT FINAL)
    Q_PROPERTY(int largeSpacing READ largeSpacing CONSTANT FINAL)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT FINAL)
    Q_PROPERTY(int smallRadius READ smallRadius CONSTANT FINAL)

public:
    explicit Theme(QObject* parent = nullptr);

    bool dark() const;
    bool systemDark() const { return systemDark_; }
    void setSystemDark(bool dark);
    QString skin() const;
    bool pictureSkin() const;
    QColor accent() const { return skinAccent(skin()); }
    QColor secondaryAccent() const { return skinSecondaryAccent(skin()); }
    QColor background() const;
    QColor secondaryBackground() const;
    QColor text() const;
    QColor secondaryText() const;
    QColor separator() const;
    static QStringList skinNames();
    static int spacing() { return 16; }
    static int smallSpacing() { return 8; }
    static int largeSpacing() { return 24; }
    static int cardRadius() { return 12; }
    static int smallRadius() { return 8; }

    /// A named system colour: red, orange, yellow, green, mint, teal, cyan, blue, indigo, purple,
    /// pink, brown, gray; an unknown name gives gray.
    Q_INVOKABLE static QColor systemColor(const QString& name);
    /// The skin's colours by raw value; an unknown raw value counts as "Dreamy Sky".
    Q_INVOKABLE static QColor skinAccent(const QString& raw);
    Q_INVOKABLE static QColor skinSecondaryAccent(const QString& raw);
    Q_INVOKABLE static QString skinLocalizedName(const QString& raw);
    /// Colour of a snoring level by raw value; an unknown raw value counts as quiet.
    Q_INVOKABLE static QColor levelColor(const QString& raw);
    /// Colour of a breathing label by raw value (normal green, reduced yellow, low red).
    Q_INVOKABLE static QColor breathColor(const QString& raw);
    /// `color` with its alpha set to `opacity`.
    Q_INVOKABLE static QColor alpha(const QColor& color, double opacity);

signals:
    void changed();

private:
    void askDesktopScheme();
    bool systemDark_ = false;
};

/// Light or dark for an `appTheme` raw value: "Light" light, "System" the desktop's scheme,
/// "Dark" and any unknown value dark.
bool isDarkTheme(const QString& appTheme, bool systemDark);

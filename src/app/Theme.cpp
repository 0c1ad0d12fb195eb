/*
 * Works out the shared colours from the colorSkin and appTheme settings and from the desktop's
 * scheme, which is asked over D-Bus when the object is built. Only systemDark_ is stored; the
 * other getters compute their answer on each read, so the single changed signal is enough to
 * refresh bound colours. Raw strings pass through enumFromRaw first, and one that matches no case
 * gets a default before any colour is looked up.
 */
#include "app/Theme.h"
#include "models/AppSettings.h"
#include "models/RecordEnums.h"
#include "models/SettingsEnums.h"
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusMessage>

namespace {
constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kPortalSettings = "org.freedesktop.portal.Settings";

ColorSkin skinOrDefault(const QString& raw) {
    return enumFromRaw<ColorSkin>(raw).value_or(ColorSkin::dreamySky);
}

// A skin colour is either a system colour's name or three RGB parts; a null systemName selects the
// parts.
QColor toColor(const SkinColor& c) {
    return c.systemName ? Theme::systemColor(QString::fromLatin1(c.systemName))
                        : QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// The portal answers a variant inside a variant; 1 means "prefer dark".
bool prefersDark(const QVariant& answer) {
    QVariant value = answer;
    // Peels off however many wrappers there are, so a singly wrapped value works too. toUInt gives
    // 0 for something that is not a number, which then counts as not dark.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}
} // namespace

bool isDarkTheme(const QString& appTheme, bool systemDark) {
    switch (enumFromRaw<AppTheme>(appTheme).value_or(AppTheme::dark)) {
    case AppTheme::light: return false;
    case AppTheme::system: return systemDark;
    case AppTheme::dark: return true;
    }
    // Reached only if the enum holds a value outside its cases; it agrees with the default above.
    return true;
}

Theme::Theme(QObject* parent) : QObject(parent) {
    connect(&AppSettings::shared(), &AppSettings::changed, this, &Theme::changed);
    askDesktopScheme();
}

// Asked asynchronously: a hanging portal must never hold the window.
void Theme::askDesktopScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus systemDark_ keeps its initial false, so the "System" theme shows
    // light.
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath), QLatin1String(kPortalSettings),
        QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Parented to this, so a reply that arrives after the theme is gone calls nothing. The wait
    // ends after 2000 ms with an error, and an error leaves systemDark_ as it was.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError())
            setSystemDark(prefersDark(reply.value()));
        // Each call makes a new watcher, which would otherwise stay until the theme is destroyed.
        // deleteLater is used because the watcher is still emitting its signal here.
        w->deleteLater();
    });
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalSettings), QStringLiteral("SettingChanged"), this,
                SLOT(askDesktopScheme()));
}

bool Theme::dark() const { return isDarkTheme(AppSettings::shared().appTheme(), systemDark_); }

void Theme::setSystemDark(bool dark) {
    // An unchanged value sends no signal, which spares every bound colour a needless new read.
    if (dark == systemDark_)
        return;
    systemDark_ = dark;
    emit changed();
}

// Gives the raw value of the skin in effect, not the stored string: an unknown setting reads as
// the default skin, so accent() and pictureSkin() agree with it.
QString Theme::skin() const {
    return rawValue(skinOrDefault(AppSettings::shared().colorSkin()));
}

bool Theme::pictureSkin() const {
    return skinOrDefault(AppSettings::shared().colorSkin()) == ColorSkin::dreamySky;
}

QColor Theme::background() const { return dark() ? QColor(Qt::black) : QColor(Qt::white); }
QColor Theme::secondaryBackground() const {
    return dark() ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf7);
}
QColor Theme::text() const { return dark() ? QColor(Qt::white) : QColor(Qt::black); }
QColor Theme::secondaryText() const {
    return dark() ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f)
                  : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.6f);
}
// Made from the text colour, so it turns from faint black to faint white along with the theme.
QColor Theme::separator() const { return alpha(text(), 0.15); }

QStringList Theme::skinNames() {
    QStringList names;
    for (ColorSkin skin : allCases<ColorSkin>())
        names << rawValue(skin);
    return names;
}

QColor Theme::systemColor(const QString& name) {
    // Built on the first call and kept, as the colour getters come here often.
    static const QHash<QString, QColor> colors{
        {QStringLiteral("red"), QColor(0xff, 0x3b, 0x30)},
        {QStringLiteral("orange"), QColor(0xff, 0x95, 0x00)},
        {QStringLiteral("yellow"), QColor(0xff, 0xcc, 0x00)},
        {QStringLiteral("green"), QColor(0x34, 0xc7, 0x59)},
        {QStringLiteral("mint"), QColor(0x00, 0xc7, 0xbe)},
        {QStringLiteral("teal"), QColor(0x30, 0xb0, 0xc7)},
        {QStringLiteral("cyan"), QColor(0x32, 0xad, 0xe6)},
        {QStringLiteral("blue"), QColor(0x00, 0x7a, 0xff)},
        {QStringLiteral("indigo"), QColor(0x58, 0x56, 0xd6)},
        {QStringLiteral("purple"), QColor(0xaf, 0x52, 0xde)},
        {QStringLiteral("pink"), QColor(0xff, 0x2d, 0x55)},
        {QStringLiteral("brown"), QColor(0xa2, 0x84, 0x5e)},
        {QStringLiteral("gray"), QColor(0x8e, 0x8e, 0x93)},
    };
    return colors.value(name, colors.value(QStringLiteral("gray")));
}

QColor Theme::skinAccent(const QString& raw) { return toColor(::accentColor(skinOrDefault(raw))); }
// The leading :: reaches the free function; a plain secondaryAccent would find the member of that
// name, which takes no argument.
QColor Theme::skinSecondaryAccent(const QString& raw) {
    return toColor(::secondaryAccent(skinOrDefault(raw)));
}
QString Theme::skinLocalizedName(const QString& raw) { return localizedName(skinOrDefault(raw)); }

QColor Theme::levelColor(const QString& raw) {
    switch (enumFromRaw<SnoreLevel>(raw).value_or(SnoreLevel::quiet)) {
    // Transparent, so silence leaves the background showing instead of taking a colour of its own.
    case SnoreLevel::silence: return Qt::transparent;
    case SnoreLevel::noise: return systemColor(QStringLiteral("gray"));
    case SnoreLevel::quiet: return systemColor(QStringLiteral("yellow"));
    case SnoreLevel::light: return systemColor(QStringLiteral("orange"));
    case SnoreLevel::loud: return systemColor(QStringLiteral("red"));
    case SnoreLevel::epic: return QColor::fromRgbF(0.6f, 0.0f, 0.4f);
    }
    return systemColor(QStringLiteral("yellow"));
}

QColor Theme::breathColor(const QString& raw) {
    switch (enumFromRaw<BreathLabel>(raw).value_or(BreathLabel::normal)) {
    case BreathLabel::normal: return systemColor(QStringLiteral("green"));
    case BreathLabel::reduced: return systemColor(QStringLiteral("yellow"));
    case BreathLabel::low: return systemColor(QStringLiteral("red"));
    }
    return systemColor(QStringLiteral("green"));
}

QColor Theme::alpha(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

/*
 * Gathers one night into a NightReportData and lays it out as an A4 PDF. snapshot does the
 * reading: it takes scores, segments, clips and catalogue names from the session and the optional
 * context, and write then needs nothing but that data and a path. write sets up the page and lets
 * a ReportPainter draw the sections from top to bottom. The sections share one cursor, y_, which
 * marks the next free height; each block draws at it and moves it down, and ensureRoom resets it
 * on a new page, so the order of the calls in draw is the order on paper.
 */
#include "services/NightReportPdf.h"
#include "models/CatalogItem.h"
#include "models/Localization.h"
#include "models/ModelContext.h"
#include "models/AppSettings.h"
#include "services/DecimalFormat.h"
#include "services/NightChart.h"
#include "platform/AtomicFile.h"
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace NightReportPdf {

namespace {

// The page is laid out in points (72 per inch) on A4.
constexpr int kResolution = 72;
constexpr double kMargin = 40;
constexpr double kPageWidth = 595, kPageHeight = 842;
// 595 - 2 * 40 = 515 points; the columns and bars below are cut from this width.
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr float kElevatedBdi = 12; // events per hour above which breathing is disturbed
const QColor kText(0x1C, 0x1C, 0x1E);
const QColor kSecondary(0x6C, 0x6C, 0x70);
const QColor kRule(0xD1, 0xD1, 0xD6);
const QColor kRed(0xFF, 0x3B, 0x30);
constexpr double kClipRow = 12; // height of one line of the clip list

QFont font(double points, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("Noto Sans"));
    // Pixel sizes are whole numbers, so a fraction is dropped: 10.5 becomes 10. At 72 units per
    // inch one pixel is one point.
    f.setPixelSize(int(points));
    f.setWeight(weight);
    return f;
}

// Turns ids into names in the order of the ids. The built-in items are searched first, so one of
// them wins over a stored item with the same id, and an id found in neither list is left out. A
// stored item shows its own name instead of a localized one.
template <typename Item> QStringList catalogNames(const QStringList& ids, const std::vector<std::shared_ptr<Item>>& builtIn,
                                                  const std::optional<std::vector<std::shared_ptr<Item>>>& stored) {
    QStringList names;
    for (const QString& id : ids) {
        auto find = [&](const auto& items) -> std::shared_ptr<Item> {
            const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->id() == id; });
            return it == items.end() ? nullptr : *it;
        };
        if (auto item = find(builtIn))
            names.append(item->localizedName());
        else if (auto custom = stored ? find(*stored) : nullptr)
            names.append(custom->name());
    }
    return names;
}

/// Draws the report top to bottom, starting a new page when a block does not fit.
class ReportPainter {
public:
    // Painting starts here, so the writer's page size, margins and resolution must be set before.
    // The data is kept by reference and has to outlive the painter. Check isActive before calling
    // draw.
    ReportPainter(QPdfWriter& writer, const NightReportData& d) : writer_(writer), p_(&writer), d_(d) {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.setRenderHint(QPainter::TextAntialiasing);
    }
    bool isActive() const { return p_.isActive(); }
    void draw() {
        header();
        facts();
        chart();
        breakdown();
        catalogue();
        notes();
        clips();
        disclaimer();
        // Ends the painting, which completes the PDF, so nothing can be drawn after draw returns.
        p_.end();
    }

private:
    QString t(const char* en, const char* ru) const { return localized(en, ru, d_.language); }
    bool english() const { return isEnglishLanguage(d_.language); }
    /// C's fixed-point format ("%.1f" rounds 2.25 to 2.2), as on screen.
    static QString number(int digits, double v) { return fixedDecimal(v, digits); }

    void ensureRoom(double height) {
        // The limit is 842 - 40 - 30 = 772. The 30 keeps the blocks clear of the disclaimer, whose
        // line starts at 788. Call this before drawing a block, because a finished page cannot be
        // drawn on again.
        if (y_ + height <= kPageHeight - kMargin - 30)
            return;
        writer_.newPage();
        y_ = kMargin;
    }
    void text(const QString& s, const QFont& f, const QColor& c = kText, double x = kMargin, double width = kContentWidth) {
        p_.setFont(f);
        p_.setPen(c);
        // Measured in a box of practically unlimited height first, so that wrapped text of any
        // usual length gets its full height and y_ moves by what was really used.
        const QRectF box = p_.boundingRect(QRectF(x, y_, width, 10000), Qt::TextWordWrap, s);
        p_.drawText(QRectF(x, y_, width, box.height()), Qt::TextWordWrap, s);
        y_ += box.height();
    }
    void heading(const QString& s) {
        // More than the heading itself takes, so that it is not left alone at the foot of a page.
        ensureRoom(60);
        y_ += 14;
        text(s, font(13, QFont::DemiBold));
        p_.setPen(QPen(kRule, 0.8));
        p_.drawLine(QPointF(kMargin, y_ + 2), QPointF(kPageWidth - kMargin, y_ + 2));
        y_ += 8;
    }

    void header() {
        text(t("Night report", "Отчёт о сне"), font(22, QFont::Bold));
        QString when = longDate(d_.night.startDate.toLocalTime().date(), english()) + QStringLiteral(",  ") +
                       d_.night.startDate.toLocalTime().toString(QStringLiteral("HH:mm"));
        if (d_.night.endDate)
            when += QStringLiteral(" — ") + d_.night.endDate->toLocalTime().toString(QStringLiteral("HH:mm"));
        when += QStringLiteral("   ·   ") + d_.formattedDuration;
        y_ += 4;
        text(when, font(11), kSecondary);
    }

    // Leaves y_ alone so that three facts can stand side by side; facts moves down 40 after each
    // row, which is the 32 used here plus a gap of 8.
    void factRow(double x, const QString& label, const QString& value, const QColor& colour = kText) {
        p_.setFont(font(9));
        p_.setPen(kSecondary);
        p_.drawText(QRectF(x, y_, 170, 12), Qt::AlignLeft, label);
        p_.setFont(font(15, QFont::DemiBold));
        p_.setPen(colour);
        p_.drawText(QRectF(x, y_ + 12, 170, 20), Qt::AlignLeft, value);
    }
    void facts() {
        heading(t("Summary", "Итоги"));
        const double column = kContentWidth / 3;
        // Compared before rounding and strictly: 12 is not elevated, while 12.04 is, though it
        // prints as 12.0.
        const bool elevated = d_.night.bdi > kElevatedBdi;
        factRow(kMargin, QStringLiteral("Snore Score"), number(0, d_.night.snoreScore));
        factRow(kMargin + column, QStringLiteral("BreathFlow"), number(0, d_.night.breathFlowScore) + QLatin1Char('%'));
        factRow(kMargin + 2 * column, t("BDI (events per hour)", "BDI (событий в час)"),
                number(1, d_.night.bdi) + (elevated ? t("  Elevated", "  Повышенный") : QString()),
                elevated ? kRed : kText);
        y_ += 40;
        factRow(kMargin, t("Breathing rate", "Дыхательная частота"),
                number(1, d_.night.breathingRate) + QLatin1Char(' ') + t("br/min", "вд/мин"));
        factRow(kMargin + column, t("Sleep quality", "Качество сна"), number(0, d_.night.sleepQuality));
        factRow(kMargin + 2 * column, t("Rest rating", "Оценка отдыха"),
                d_.night.restRating ? QStringLiteral("%1/5").arg(*d_.night.restRating) : QStringLiteral("—"));
        y_ += 40;
        text(t("Recording mode: ", "Режим записи: ") + d_.recordingMode, font(9), kSecondary);
    }

    void chart() {
        heading(t("Night chart", "График ночи"));
        // The level labels need 4 * 8 + 6 = 38 to the left of the plot, and the 42 keeps them
        // inside the margin.
        const QRectF plot(kMargin + 42, y_ + 6, kContentWidth - 46, 150);
        // The 40 between plot and strip holds the time labels, which take 16 below the plot, and
        // the BreathFlow caption just above the strip.
        const QRectF strip(plot.left(), plot.bottom() + 40, plot.width(), 18);
        const NightChart::Palette palette = NightChart::lightPalette();
        NightChart::drawLevelAxis(p_, plot, palette, 8);
        NightChart::drawTimeAxis(p_, plot, d_.night.startDate, d_.seconds, palette, 8, strip);
        // The span must be the one the axis got. On a PDF drawBars takes its fillRect branch, so
        // each bar stays a vector shape.
        NightChart::drawBars(p_, plot, d_.segments, d_.seconds);
        p_.setFont(font(9, QFont::DemiBold));
        p_.setPen(kText);
        p_.drawText(QPointF(kMargin, strip.top() - 6), QStringLiteral("BreathFlow"));
        NightChart::drawBreathStrip(p_, strip, d_.segments, d_.seconds, palette.grid);
        y_ = strip.bottom() + 8;
        legend();
    }
    void legend() {
        double x = kMargin;
        p_.setFont(font(8));
        // x is captured by reference and advanced by each call, which places the items one after
        // another. The font must be set before, since the name's width is measured with it.
        auto item = [&](const QColor& colour, const QString& name) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(colour);
            p_.drawEllipse(QPointF(x + 4, y_ + 6), 4, 4);
            p_.setPen(kText);
            const double w = p_.fontMetrics().horizontalAdvance(name);
            p_.drawText(QPointF(x + 11, y_ + 9), name);
            x += 11 + w + 12;
        };
        for (SnoreLevel level : {SnoreLevel::noise, SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic})
            item(NightChart::levelColor(level), d_.levelNames.value(int(level)));
        x += 10;
        for (BreathLabel label : allCases<BreathLabel>())
            item(NightChart::breathColor(label), d_.breathNames.value(int(label)));
        y_ += 16;
    }

    void breakdown() {
        heading(t("Time per snoring level", "Время по уровням храпа"));
        bool any = false;
        for (SnoreLevel level : {SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic}) {
            const float minutes = d_.minutesByLevel[std::size_t(level)];
            if (minutes <= 0)
                continue;
            any = true;
            // A night with no sleep time gives 0 instead of a division by zero. For example, 63 of
            // 420 minutes is a share of 15.
            const float share = d_.totalSleepMinutes > 0 ? minutes / d_.totalSleepMinutes * 100 : 0;
            levelRow(level, minutes, share);
        }
        if (!any)
            text(t("No snoring", "Храпа нет"), font(10), kSecondary);
        y_ += 4;
        text(t("Total snoring time: ", "Общее время храпа: ") + number(1, d_.totalSnoreMinutes) + QLatin1Char(' ') + t("min", "мин"),
             font(10, QFont::DemiBold));
    }
    void levelRow(SnoreLevel level, float minutes, float share) {
        const QColor colour = NightChart::levelColor(level);
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        p_.drawEllipse(QPointF(kMargin + 5, y_ + 7), 5, 5);
        p_.setFont(font(10));
        p_.setPen(kText);
        p_.drawText(QRectF(kMargin + 16, y_, 150, 14), Qt::AlignLeft | Qt::AlignVCenter, d_.levelNames.value(int(level)));
        p_.drawText(QRectF(kMargin + 170, y_, 90, 14), Qt::AlignRight | Qt::AlignVCenter,
                    number(1, minutes) + QLatin1Char(' ') + t("min", "мин") + QStringLiteral("  (") + number(0, share) + QStringLiteral("%)"));
        const QRectF bar(kMargin + 280, y_ + 4, kContentWidth - 280, 6);
        QColor faint = colour;
        faint.setAlphaF(0.3f);
        p_.fillRect(bar, faint);
        // The track is 515 - 280 = 235 wide, so a share of 15 fills 35.25 of it. The clamp keeps a
        // share above 100 from running past the margin; the text beside it still shows the real
        // number.
        p_.fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * std::clamp(share / 100.0, 0.0, 1.0), bar.height())), colour);
        y_ += 17;
    }

    void catalogue() {
        if (d_.factorNames.isEmpty() && d_.remedyNames.isEmpty())
            return;
        heading(t("Factors and remedies", "Факторы и средства"));
        if (!d_.factorNames.isEmpty())
            text(t("Factors: ", "Факторы: ") + d_.factorNames.join(QStringLiteral(", ")), font(10));
        if (!d_.remedyNames.isEmpty())
            text(t("Remedies: ", "Средства: ") + d_.remedyNames.join(QStringLiteral(", ")), font(10));
    }

    void notes() {
        // Covers both missing and empty notes, so the dereference below has a value.
        if (d_.night.notes.value_or(QString()).isEmpty())
            return;
        heading(t("Notes", "Заметки"));
        text(*d_.night.notes, font(10));
    }

    void clips() {
        heading(t("Recorded clips", "Записанные фрагменты") + QStringLiteral(" (%1)").arg(d_.clips.size()));
        if (d_.clips.empty())
            return text(t("No recorded samples", "Нет записанных образцов"), font(10), kSecondary);
        constexpr int kColumns = 3;
        constexpr double kRow = kClipRow;
        const double columnWidth = kContentWidth / kColumns;
        std::size_t i = 0;
        // Each pass fills one page, going down a column before starting the next. From y_ = 400
        // there is room for (772 - 400) / 12 = 31 rows, or 93 clips in three columns; a fresh page
        // takes 61 rows, or 183 clips. A full page leaves less than one row free, so the next
        // ensureRoom starts a new one.
        while (i < d_.clips.size()) {
            ensureRoom(kRow * 3);
            // At least one row, so that i advances in each pass and the loop ends.
            const int rows = std::max(1, int((kPageHeight - kMargin - 30 - y_) / kRow));
            for (int c = 0; c < kColumns && i < d_.clips.size(); ++c)
                for (int r = 0; r < rows && i < d_.clips.size(); ++r, ++i)
                    clipRow(d_.clips[i], kMargin + c * columnWidth, y_ + r * kRow, columnWidth);
            y_ += rows * kRow;
        }
    }
    void clipRow(const NightReportClip& clip, double x, double y, double width) {
        // A clip with an unknown level is shown as quiet, in both colour and name.
        const auto level = enumFromRaw<SnoreLevel>(clip.levelRaw).value_or(SnoreLevel::quiet);
        // The timestamp counts seconds from the start of the night; its fraction is dropped, so
        // 3725.8 prints as 1:02:05 after the start.
        const QString time = d_.night.startDate.addSecs(qint64(clip.timestamp)).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        p_.setPen(Qt::NoPen);
        p_.setBrush(NightChart::levelColor(level));
        p_.drawEllipse(QPointF(x + 3, y + 6), 3, 3);
        p_.setFont(font(8));
        p_.setPen(kText);
        p_.drawText(QRectF(x + 10, y, width - 10, kClipRow), Qt::AlignLeft | Qt::AlignVCenter,
                    time + QStringLiteral("  ") + d_.levelNames.value(int(level)) +
                        QStringLiteral("  ") + number(1, clip.duration) + QLatin1Char(' ') + t("sec", "сек") + (clip.isProtected ? QStringLiteral(" ✓") : QString()));
    }

    void disclaimer() {
        p_.setFont(font(8));
        p_.setPen(kSecondary);
        // Placed from the bottom of the page and not at y_, so it appears once, at the foot of the
        // last page.
        p_.drawText(QRectF(kMargin, kPageHeight - kMargin - 14, kContentWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
                    t("This app is not a medical device. The figures are estimates from sound and do not make a diagnosis.",
                      "Это приложение не является медицинским устройством. Показатели оценены по звуку и не являются диагнозом."));
    }

    QPdfWriter& writer_;
    QPainter p_;
    const NightReportData& d_;
    double y_ = kMargin;
};

} // namespace

NightReportData snapshot(SleepSession& session, ModelContext* context) {
    NightReportData d;
    // Stored with the data so that the report's fixed texts keep this language even if the setting
    // changes before write runs.
    d.language = AppSettings::shared().appLanguage();
    d.night = session.fields();
    d.formattedDuration = session.formattedDuration();
    const auto mode = enumFromRaw<RecordingMode>(session.recordingMode());
    // A mode that is not recognised is shown as its raw text.
    d.recordingMode = mode ? localizedName(*mode) : session.recordingMode();
    d.segments = NightChart::sortedSegments(session);
    // Needs the segments from the line above, because an open night gets its length from them.
    d.seconds = NightChart::nightSeconds(session, d.segments);
    const auto minutes = session.snoreMinutesByLevel();
    // The position in this list is the level's number, which is how breakdown reads it.
    d.minutesByLevel.assign(minutes.begin(), minutes.end());
    d.totalSleepMinutes = session.totalSleepMinutes();
    d.totalSnoreMinutes = session.totalSnoreMinutes();
    for (const auto& sample : session.audioSamples())
        if (!sample->isMarkedNotSnoring())
            d.clips.push_back({sample->timestamp(), sample->duration(), sample->snoreLevelRaw(), sample->isProtected()});
    std::stable_sort(d.clips.begin(), d.clips.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    // Without a context only the built-in items can be named.
    d.factorNames = catalogNames(d.night.factorIDs, Factor::defaults(), context ? context->fetchFactors() : std::nullopt);
    d.remedyNames = catalogNames(d.night.remedyIDs, Remedy::defaults(), context ? context->fetchRemedies() : std::nullopt);
    for (SnoreLevel level : allCases<SnoreLevel>())
        d.levelNames.append(localizedName(level));
    for (BreathLabel label : allCases<BreathLabel>())
        d.breathNames.append(localizedName(label));
    return d;
}

bool write(const NightReportData& data, const QString& path, QString* error) {
    AtomicFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With no margins on the writer the origin is the corner of the sheet, and kMargin alone
        // sets the border.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Makes one drawing unit one point; at a higher resolution the same coordinates would
        // shrink the layout into a corner.
        writer.setResolution(kResolution);
        writer.setTitle(localized("Night report", "Отчёт о сне", data.language));
        writer.setCreator(QStringLiteral("Dormivox"));
        ReportPainter painter(writer, data);
        if (!painter.isActive()) {
            *error = QStringLiteral("could not start the PDF");
            file.cancel();
            return false;
        }
        painter.draw();
    }
    // The block above has ended, so painter and writer are gone and can no longer write to the
    // file when it is committed.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace NightReportPdf

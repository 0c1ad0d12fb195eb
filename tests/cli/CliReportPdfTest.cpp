// The PDF report of a night, rendered back to pictures and text with poppler's tools.
#include "cli/CliTestSupport.h"
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

/// Share of the picture's pixels that are not (nearly) white.
double inkShare(const QImage& image) {
    // Counts pixels with a grey value below 230, so pale bars and smoothed letter edges count as
    // ink while near-white ones do not. The picture must not be null, as its zero size would make
    // the final division 0 / 0.
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 230;
    return double(ink) / (double(image.width()) * image.height());
}

// Waits up to 30 s and returns standard output as text. A non-zero exit code fails the test but
// still returns, with the tool's own error text in the message.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(CliReportPdf, WritesPagesWithTheNightsFactsAndChart) {
    CliHarness cli;
    const QString wav = cli.demoNight(S("night.wav"), 0.02, 0.5);
    const QString data = cli.path(S("data"));
    const CliRun analyzed = cli.run({S("analyze"), wav, S("--json"), S("--data-dir"), data, S("--mode"),
                                     S("Snore Only"), S("--factors"), S("alcohol")});
    ASSERT_EQ(analyzed.exitCode, 0) << analyzed.err.toStdString();
    const QString id = QJsonDocument::fromJson(analyzed.out.toUtf8()).object().value(S("id")).toString();
    const QString pdf = cli.path(S("report.pdf"));

    const CliRun report = cli.run({S("report"), id, S("--pdf"), S("-o"), pdf, S("--data-dir"), data});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    // Standard output holds just the path of the written file, so a script can use it directly.
    EXPECT_EQ(report.out.trimmed(), pdf);

    runTool(S("pdftoppm"), {S("-r"), S("30"), S("-png"), pdf, cli.path(S("page"))});
    // pdftoppm adds a page number and ".png" to the prefix "page"; sorting by name puts the first
    // page first.
    const QStringList pages = QDir(cli.path(QString())).entryList({S("page-*.png")}, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 1);
    ASSERT_LE(pages.size(), 2);
    const QImage first(cli.path(pages.first()));
    ASSERT_FALSE(first.isNull());
    // For a picture of 250 × 350 pixels this means more than 2,625 dark ones.
    EXPECT_GT(inkShare(first), 0.03); // text, chart and bars, not a blank page

    // The "-" sends the text to standard output, which runTool returns.
    const QString text = runTool(S("pdftotext"), {pdf, S("-")});
    for (const char* expected : {"Отчёт о сне", "Snore Score", "BreathFlow", "Алкоголь", "График ночи",
                                 "не является медицинским устройством"})
        EXPECT_TRUE(text.contains(S(expected))) << expected;
}

TEST(CliReportPdf, PdfWithoutAnOutputFileIsAUsageError) {
    CliHarness cli;
    const CliRun r = cli.run({S("report"), S("6F1C2A8E-0000-4000-8000-000000000001"), S("--pdf"),
                              S("--data-dir"), cli.path(S("data"))});
    // No night with this ID is stored, yet the code is 2 rather than the 1 of an unknown night:
    // the missing -o is noticed before the lookup.
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace

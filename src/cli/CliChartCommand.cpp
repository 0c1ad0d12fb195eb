// chart: a night's chart as a PNG picture.
#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "services/NightChart.h"
#include <QFileInfo>

namespace cli {

int runChart(const QStringList& args) {
    CommandLine line(QStringLiteral("chart"), QStringLiteral("ID -o FILE.png [--size WxH]"),
                     QStringLiteral("Draws the night chart (segments by level over time, the "
                                    "breathing strip, the scores) as a PNG picture."));
    line.addOutputOption(QStringLiteral("The PNG file to write."));
    line.addOption({QStringLiteral("size"), QStringLiteral("Picture size in pixels (default 1400x640)."), QStringLiteral("WxH")});
    if (auto exit = line.parse(args, 1, 1))
        return *exit;
    QString target;
    if (auto exit = line.requireOutput(target))
        return *exit;
    QSize size(1400, 640);
    if (line.isSet(QStringLiteral("size"))) {
        const QStringList parts = line.value(QStringLiteral("size")).split(QLatin1Char('x'));
        // Malformed sizes are steered into the range check below. Anything but two parts gives an
        // invalid QSize of -1 by -1, and a part that is no number becomes 0, so "1400" and
        // "1400xabc" are refused there just as "600x400" is. The x must be a small letter.
        size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        if (size.width() < 640 || size.height() < 400 || size.width() > 8000 || size.height() > 8000)
            return usageError(line.command(), QStringLiteral("--size must be WxH, from 640x400 to 8000x8000"));
    }
    // The options have been checked by now, so a usage error is reported without opening the
    // store. The data directory has to be set before openStore looks for the store.
    if (!applyDataDirectory(line, true))
        return kExitFailure;
    const auto store = openStore(true);
    if (!store)
        return kExitFailure;
    const SessionPtr session = findWholeSession(store->mainContext(), line.positional().first());
    if (!session)
        return kExitFailure;
    QString error;
    if (!NightChart::savePng(*session, outputPath(target), &error, size))
        return fail(target, error);
    return 0;
}

} // namespace cli

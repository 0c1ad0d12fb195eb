// Commands that run the night pipeline on recordings: analyze and classify.
#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

namespace cli {

int runAnalyze(const QStringList&) { return fail(QString(), QStringLiteral("analyze is not available yet")); }
int runClassify(const QStringList&) { return fail(QString(), QStringLiteral("classify is not available yet")); }

} // namespace cli

#pragma once
// Where the app keeps its files. The documents directory holds the log, the store and the night
// audio; the CLI may point it elsewhere (--data-dir). The temporary directory holds exports and
// generated sounds.
#include <QString>

/// The documents directory (created on demand); empty when the platform reports none.
QString documentsDirectory();
/// Overrides the documents directory for this process; an empty path restores the default.
void setDocumentsDirectory(const QString& path);
QString temporaryDirectory();

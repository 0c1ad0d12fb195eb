#pragma once
// Where the app keeps its files. The documents directory holds the log, the store and the night
// audio; the CLI may point it elsewhere (--data-dir). The temporary directory holds exports and
// generated sounds.
#include <QString>

/// The documents directory (created on demand); empty when the platform reports none.
QString documentsDirectory();
/// Overrides the documents directory for this process; an empty path restores the default.
void setDocumentsDirectory(const QString& path);
/// A folder of this user's alone inside base: base/dormivox-UID when that is a real directory of
/// this user's with mode 0700 (made so if missing), else a fresh base/dormivox-XXXXXX; empty when
/// neither can be made.
QString privateDirectoryIn(const QString& base);
/// A folder of this user's alone inside the system's temporary folder (mode 0700, created on
/// first use); empty when none could be made.
QString temporaryDirectory();

// The database file next to the executable: which path it has, writing it from the embedded copy
// when missing, the connection string that names it, and its removal after a failed start.
#pragma once

#include <QString>

// The one path of the database file in the executable folder. "data.mdb" and "Data.mdb" name one
// file: an entry whose name is "data.mdb" ignoring case is used. Among several such entries a
// regular file (or a link to one) is chosen, so a folder never hides a file of another spelling;
// among several files, or when none is a file, the exact "data.mdb" comes first, then the others
// by code unit. With no such entry, exeDir + "/data.mdb".
QString resolveDatabasePath(const QString& exeDir);

// Does nothing when a file exists at the path (a link is followed); otherwise writes the embedded
// store there. Throws ResourceError on failure, also when the path names a folder.
void ensureDatabaseFile(const QString& path);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False".
QString connectionStringFor(const QString& path);

// Removes a regular file or a link at the path; never a folder. The outcome is not reported.
void deleteDatabaseFile(const QString& path) noexcept;

// Removal of the page folder at shut-down.
#pragma once

#include <QString>

// Removes the folder and everything in it. A symbolic link inside (or the folder itself, if it is
// one) is removed as a link; its target is never touched. True on success; false when the folder
// does not exist or anything could not be removed.
bool DeleteFolderTree(const QString& path);

// Removes a folder with everything in it; true on success. A symlink is removed, never followed.
#pragma once

#include <QString>

bool DeleteFolderTree(const QString& path);

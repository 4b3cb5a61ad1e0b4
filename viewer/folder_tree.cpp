#include "viewer/folder_tree.h"

#include <QFile>
#include <filesystem>
#include <system_error>

bool DeleteFolderTree(const QString& path) {
    if (path.isEmpty()) return false;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) return false;
    std::filesystem::remove_all(folder, error);
    return !error;
}

#include "app/program_folder.h"

#include <QDir>
#include <QFileInfo>

QString ChooseProgramFolder(const QString& exeDir, const QString& userDataDir) {
    if (QFileInfo(exeDir).isWritable() || userDataDir.isEmpty()) return exeDir;
    QDir().mkpath(userDataDir);
    return QDir::cleanPath(userDataDir);
}

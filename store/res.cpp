#include "store/res.h"

#include <QDir>
#include <QFile>

// The store is linked in from a static library; naming its initialiser keeps it in the program.
// (Outside any namespace: the initialiser is declared where the macro stands.)
static void registerEmbeddedStore() {
    static const bool once = [] {
        Q_INIT_RESOURCE(veltrano_store);
        return true;
    }();
    (void)once;
}

namespace {

// Resources live at ":/<type>/<name>".
QString entryIgnoringCase(const QString& folder, const QString& wanted, QDir::Filters kind) {
    const QStringList entries = QDir(folder).entryList(kind | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return entry;
    return {};
}

std::string text(const QString& s) { return s.toStdString(); }

}  // namespace

void ExtractResourceToFile(const QString& name, const QString& type, const QString& file) {
    registerEmbeddedStore();
    const QString typeFolder = entryIgnoringCase(QStringLiteral(":/"), type, QDir::Dirs);
    const QString entry =
        typeFolder.isEmpty()
            ? QString()
            : entryIgnoringCase(QStringLiteral(":/") + typeFolder, name, QDir::Files);
    if (entry.isEmpty())
        throw ResourceError("the program holds no resource \"" + text(name) + "\" of type \"" +
                            text(type) + "\"");

    QFile source(QStringLiteral(":/") + typeFolder + QLatin1Char('/') + entry);
    if (!source.open(QIODevice::ReadOnly))
        throw ResourceError("cannot load the resource \"" + text(name) +
                            "\": " + text(source.errorString()));
    const QByteArray bytes = source.readAll();
    if (bytes.size() != source.size())
        throw ResourceError("cannot load the whole resource \"" + text(name) + "\"");

    QFile target(file);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ResourceError("cannot create \"" + text(file) + "\": " + text(target.errorString()));
    const qint64 written = target.write(bytes);
    const bool flushed = target.flush();
    if (written != bytes.size() || !flushed)
        throw ResourceError("cannot write all of \"" + text(file) +
                            "\": " + text(target.errorString()));
    target.close();
    if (target.error() != QFileDevice::NoError)
        throw ResourceError("cannot write all of \"" + text(file) +
                            "\": " + text(target.errorString()));
}

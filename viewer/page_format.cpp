#include "viewer/page_format.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString PrepareBody(const QString& plainBody) {
    QString out;
    out.reserve(plainBody.size() + plainBody.size() / 16);
    for (const QChar c : plainBody) {
        if (c == u'#') continue;
        if (c == u'【') out += QStringLiteral("\r\n");
        out += c;
    }
    return out;
}

QString PageText(const QString& title, const QString& preparedBody) {
    const QString eol = QStringLiteral("\r\n");
    QString page;
    page.reserve(preparedBody.size() + title.size() + 200);
    page += QStringLiteral("<style>") + eol;
    page += QStringLiteral(".table1{border:#000000 dashed;border-width:1 1 1 1}") + eol;
    page += QStringLiteral("</style>") + eol;
    page += QStringLiteral("<table width=\"100%\" border=\"0\" class=\"table1\">") + eol;
    page += QStringLiteral("<tr>") + eol;
    page += QStringLiteral("<td>&nbsp;<strong>") + title + QStringLiteral("</strong></td>") + eol;
    page += QStringLiteral("</tr>") + eol;
    page += QStringLiteral("<tr>") + eol;
    page += QStringLiteral("<td>&nbsp;") + preparedBody + QStringLiteral("</td>") + eol;
    page += QStringLiteral("</tr>") + eol;
    page += QStringLiteral("</table>") + eol;
    return page;
}

QByteArray EncodeInCodePage(const QString& text, const QString& codePage) {
    QStringEncoder encoder(codePage.toLatin1().constData());
    if (!encoder.isValid())
        throw UnknownCodePageError("unknown text code page: " + codePage.toStdString());
    return encoder.encode(text);
}

QString DecodeFromCodePage(const QByteArray& bytes, const QString& codePage) {
    QStringDecoder decoder(codePage.toLatin1().constData());
    if (!decoder.isValid())
        throw UnknownCodePageError("unknown text code page: " + codePage.toStdString());
    // The decoder holds back a lead byte that the text's end cuts off, waiting for a next call,
    // and so would lose it. A closing NUL ends such a sequence (it becomes a replacement
    // character) and is taken off again.
    QString text = decoder.decode(bytes + '\0');
    if (text.endsWith(QChar(u'\0'))) text.chop(1);
    return text;
}

bool FitsWindowsFileName(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20) return false;
        switch (c.unicode()) {
            case u'\\':
            case u'/':
            case u':':
            case u'*':
            case u'?':
            case u'"':
            case u'<':
            case u'>':
            case u'|':
                return false;
            default:
                break;
        }
    }
    return true;
}

std::optional<QString> PageFilePath(const QString& pageFolder, const QString& title) {
    // Without a separator in the title and with ".htm" appended, the name can be neither "." nor
    // "..", so the file stays directly inside the folder.
    if (!FitsWindowsFileName(title)) return std::nullopt;
    return pageFolder + u'/' + title + QStringLiteral(".htm");
}

bool WritePageFile(const QString& path, const QByteArray& bytes) {
    // Written over and then cut to length rather than emptied first: on ext4 emptying a file that
    // holds data makes the close wait for the disk (a few milliseconds per click).
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    if (file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

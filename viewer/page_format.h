// The article page: the prepared body, the page's 11 lines, its 8-bit encoding and its file name.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

class UnknownCodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A CR LF before every "【" (the inserted text is not scanned again), then every "#" removed.
QString PrepareBody(const QString& plainBody);

// The page: 11 lines, each ended by CR LF. Title and body go in as they are, unescaped.
QString PageText(const QString& title, const QString& preparedBody);

// Text in an 8-bit code page such as "GBK"; characters it cannot hold become "?".
// Throws UnknownCodePageError when the code page is not known.
QByteArray EncodeInCodePage(const QString& text, const QString& codePage);

// Bytes read in an 8-bit code page. Throws UnknownCodePageError when the code page is not known.
QString DecodeFromCodePage(const QByteArray& bytes, const QString& codePage);

// Whether a Windows file name could hold the text: none of \ / : * ? " < > | and no control
// character (NUL included).
bool FitsWindowsFileName(const QString& text);

// The page file for a title: folder + "/" + title + ".htm". Empty when the title cannot name a
// file, so the result always names a file directly inside the folder.
std::optional<QString> PageFilePath(const QString& pageFolder, const QString& title);

// Creates the file or replaces its content with the bytes. False on any failure; a partly written
// file stays as it is.
bool WritePageFile(const QString& path, const QByteArray& bytes);

#include "tools/code_page.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace store_tool {

void requireCodePage(const std::string& codePage) {
    QStringEncoder encoder(codePage.c_str());
    if (!encoder.isValid()) throw std::invalid_argument("unknown code page \"" + codePage + "\"");
}

std::optional<std::string> encodeCodePage(std::u16string_view text, const std::string& codePage) {
    QStringEncoder encoder(codePage.c_str(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) throw std::invalid_argument("unknown code page \"" + codePage + "\"");
    const QByteArray bytes = encoder.encode(QStringView(reinterpret_cast<const QChar*>(text.data()),
                                                        static_cast<qsizetype>(text.size())));
    if (encoder.hasError()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u16string decodeCodePage(std::string_view bytes, const std::string& codePage) {
    QStringDecoder decoder(codePage.c_str(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) throw std::invalid_argument("unknown code page \"" + codePage + "\"");
    const QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdU16String();
}

std::u16string fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

std::string toUtf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
        .toUtf8()
        .toStdString();
}

}  // namespace store_tool

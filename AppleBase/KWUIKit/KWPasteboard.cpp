/*
 * Carries a property list as XML text on drag data. Writing converts the list once and stores the
 * same bytes under each type; reading tries the accepted types in their given order against the
 * formats on offer and parses the first match.
 */
#include "KWPasteboard.h"

#include "QVLog.h"
#include "QVPropertyListConversion.h"

bool KWPasteboard::writePropertyList(QMimeData &mimeData, const QVariantMap &propertyList, const QStringList &types)
{
    const std::optional<QByteArray> xml = QVPlistXMLFromMap(propertyList);
    if (!QVLogProcessError(xml.has_value()))
        return false;
    for (const QString &type : types)
        mimeData.setData(type, *xml);
    mimeData.setData(TypePrivate, *xml);
    return true;
}

std::optional<QVariantMap> KWPasteboard::readPropertyList(const QMimeData &mimeData, const QStringList &acceptedTypes,
                                                          QString *readType)
{
    const QStringList offered = mimeData.formats();
    for (const QString &accepted : acceptedTypes) {
        for (const QString &type : offered) {
            if (!typeConformsTo(type, accepted))
                continue;
            const std::optional<QVariantMap> list = QVPlistMapFromData(mimeData.data(type));
            // The first matching type decides: if its content cannot be parsed, later types are
            // not tried.
            if (!list)
                return std::nullopt;
            if (readType)
                *readType = accepted;
            return list;
        }
    }
    return std::nullopt;
}

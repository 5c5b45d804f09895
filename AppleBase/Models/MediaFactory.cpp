/*
 * Builds a media link from a dictionary by turning its type text into a number and using that
 * number to pick a maker function. The number is a position in both tables, so their entries must
 * stay in step.
 */
#include "MediaFactory.h"

#include "Media.h"
#include "QVTypeChecked.h"

#include <QList>
#include <functional>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

using MediaMaker = std::function<MediaPtr()>;

const QList<QString> &typeTexts()
{
    // Reordering these texts would change the type numbers; a new one belongs at the end.
    static const QList<QString> texts{QStringLiteral(""), QStringLiteral("evernote")};
    return texts;
}

const QList<MediaMaker> &typeClasses()
{
    // Entry 0 is an empty function, which would throw if called, so mediaWithDictionary tests the
    // entry before using it.
    static const QList<MediaMaker> classes{
        MediaMaker(),
        [] { return MediaPtr(std::make_shared<Media>(qint32(QVMediaTypeEvernote))); },
    };
    return classes;
}

} // namespace

MediaPtr MediaFactory::mediaWithDictionary(const json &dict)
{
    const json *typeValue = objectForKey(dict, MediaKeyType);
    const qint32 type = typeValue ? mediaTypeOfStr(*typeValue) : qint32(QVMediaTypeNone);
    if (type == QVMediaTypeNone || type >= typeClasses().size() || !typeClasses().at(type))
        return {};
    MediaPtr media = typeClasses().at(type)();
    // A link that cannot read the dictionary is discarded rather than returned half filled.
    if (!media || !media->initWithDictionay(dict))
        return {};
    return media;
}

qint32 MediaFactory::mediaTypeOfStr(const json &value)
{
    if (!value.is_string())
        return QVMediaTypeNone;
    return mediaTypeOfStr(fromStdString(value.get_ref<const std::string &>()));
}

qint32 MediaFactory::mediaTypeOfStr(const QString &text)
{
    if (text.isEmpty())
        return QVMediaTypeNone;
    // The match is exact and case-sensitive: "evernote" gives 1, "Evernote" gives 0.
    const qsizetype index = typeTexts().indexOf(text);
    return index < 0 ? qint32(QVMediaTypeNone) : qint32(index);
}

QString MediaFactory::mediaTypeStrOfType(qint32 type)
{
    if (type < 0 || type >= typeTexts().size())
        return QStringLiteral("");
    return typeTexts().at(type);
}

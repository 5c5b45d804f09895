#pragma once

#include "MediaProtocol.h"

// Builds media links by type. Two tables indexed by the type number, filled once on first use:
// the type texts ("" for 0, "evernote" for 1) and the classes (none for 0, Media for 1).
class MediaFactory
{
public:
    // A link of the class registered for the dictionary's "type" text, read from the dictionary;
    // null when that text gives type 0 (missing, not text, empty or unknown).
    static MediaPtr mediaWithDictionary(const nlohmann::json &dict);
    // The index of the first type text equal to the value; 0 for a value that is not text, the
    // empty text or a text that matches no entry.
    static qint32 mediaTypeOfStr(const nlohmann::json &value);
    static qint32 mediaTypeOfStr(const QString &text);
    // The type text of a type number; the empty text for 0 and for a number without a table entry.
    static QString mediaTypeStrOfType(qint32 type);

    MediaFactory() = delete;
};

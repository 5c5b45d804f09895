#pragma once

#include "QVObject.h"

class GuideTip;
using GuideTipPtr = std::shared_ptr<GuideTip>;

// A collection trigger: one line of text the user keeps as a reminder of what to collect. It
// answers no to every kind test.
class GuideTip : public QVObject
{
public:
    GuideTip() = default;

    // Besides the base keys, "content" when it holds text; any other value reads as no content.
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys and "content" when the content is set.
    nlohmann::json toDictionary() const override;

    // The JSON text of the dictionary form.
    QString description() const override;

    QString content() const { return m_content; }
    void setContent(const QString &content) { m_content = content; }

private:
    QString m_content;
};

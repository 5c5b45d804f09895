#pragma once

#include "QVObject.h"

// The owner of a search-result list: the page loads the tasks found by its key.
class SearchBox : public QVObject
{
public:
    static std::shared_ptr<SearchBox> initWithKey(const QString &key)
    {
        auto box = std::make_shared<SearchBox>();
        box->setKey(key);
        return box;
    }

    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }

    bool isSearchBox() const override { return true; }

private:
    QString m_key;
};

#pragma once

#include <QObject>
#include <QPointer>

// A delegate held without owning it. A delegate that is also a QObject is watched: once it is
// destroyed, get() answers null. Any other delegate must outlive its holder (or be cleared).
template <class Delegate>
class KWDelegatePointer
{
public:
    KWDelegatePointer() = default;

    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        QObject *object = dynamic_cast<QObject *>(delegate);
        m_object = object;
        m_isObject = object != nullptr;
    }
    Delegate *get() const { return m_isObject && !m_object ? nullptr : m_delegate; }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

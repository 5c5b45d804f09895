#pragma once

#include "Contact.h"
#include "KWDelegatePointer.h"
#include "KWView.h"
#include "QVSearchBar.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

class KWCellButton;
#include "QVContactAvatar.h"
class QVNoteLinkDesktop;
class QVSendToView;
class QVStyledLabel;

// Hears the choices made in the send-to panel. Every operation is optional.
class QVSendToViewDelegate
{
public:
    virtual ~QVSendToViewDelegate() = default;
    // The panel's height changed: after a refresh, a resize or a search.
    virtual void sendToViewChangeHeight(QVSendToView *view, int oldHeight, int newHeight)
    {
        Q_UNUSED(view); Q_UNUSED(oldHeight); Q_UNUSED(newHeight);
    }
    // A contact was picked, or the picked one clicked again (null).
    virtual void sendToViewDidSelectContact(QVSendToView *view, const ContactPtr &contact)
    {
        Q_UNUSED(view); Q_UNUSED(contact);
    }
    // The search text changed and the avatars were arranged again.
    virtual void sendToViewSearchResultChanged(QVSendToView *view) { Q_UNUSED(view); }
    // The auto-complete check box was clicked; its new value.
    virtual void sendToViewDidSetAutoComplete(QVSendToView *view, bool autoComplete)
    {
        Q_UNUSED(view); Q_UNUSED(autoComplete);
    }
};

// The send-to panel under a task's button bar: a dashed outline with an arrow pointing up at the
// Send to button, the contacts as round avatars in rows, a search bar that narrows them by name,
// and the auto-complete check box shown while a visible contact is picked. It only reports the
// choices; sending is the host's job. Laid out by hand, y down, the height following the rows.
class QVSendToView : public KWView, private QVSearchBarDelegate
{
    Q_OBJECT
public:
    explicit QVSendToView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~QVSendToView() override;

    // Not owned.
    void setViewDelegate(QVSendToViewDelegate *delegate) { m_delegate.set(delegate); }
    // Where the link of the no-contact tip goes (the desktop by default); tests record.
    void setDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop);

    void setShowArrow(bool show, const QPointF &point);
    QPointF arrowPosition() const { return m_arrowPosition; }

    // Clears the pick (telling nobody) and the search, keeps the contacts and the flag, refreshes.
    void resetContact(const QList<ContactPtr> &contacts, bool autoComplete);
    // Builds the panel again from its state; reports a changed height.
    void refresh();

    bool hasContactInView() const;
    QVContactAvatar *selectedAvatar() const { return m_selectedAvatar; }
    ContactPtr selectedContact() const;
    bool autoComplete() const { return m_autoComplete; }
    QString searchKey() const { return m_searchKey; }

    // For the host and tests.
    const QList<QVContactAvatar *> &avatars() const { return m_avatars; }
    QVSearchBar *searchBar() const { return m_searchBar; }
    KWCellButton *checkBox() const { return m_checkBox; }
    QVStyledLabel *autoCompleteLabel() const { return m_autoCompleteLabel; }
    QVStyledLabel *noContactTip() const { return m_noContactTipLabel; }
    QString noContactTipText() const;
    // The tip's link and where it is drawn, in the panel (none without a link).
    QUrl noContactTipLink() const;
    QRect noContactTipLinkRect() const;

    // The outline: an arrow with its tip at (arrow x, y + 8) over a body from y + 16 with corners of 3.
    QPainterPath bgPathFromRect(const QRectF &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void searchBarDidChangeText(QVSearchBar *bar, const QString &text) override;

    void resetNoContactTip();
    void resetAutoComplete();
    void resetCheckboxState();
    void resetSearchBar();
    void resetAvatars();
    void arrangeAvatars();
    void selectAvatar(QVContactAvatar *avatar);
    void autoCompleteClicked();
    void updateAutoCompleteVisibility();
    void reportHeight(int oldHeight);
    int searchBarBottom() const;

    QList<ContactPtr> m_contacts;
    QPointF m_arrowPosition;
    bool m_showArrow = false;
    QList<QVContactAvatar *> m_avatars;
    QVSearchBar *m_searchBar = nullptr;
    QString m_searchKey;
    QVStyledLabel *m_noContactTipLabel = nullptr;
    KWCellButton *m_checkBox = nullptr;
    QVStyledLabel *m_autoCompleteLabel = nullptr;
    bool m_autoComplete = false;
    KWDelegatePointer<QVSendToViewDelegate> m_delegate;
    QPointer<QVContactAvatar> m_selectedAvatar;
    ContactPtr m_selectedContact;
    std::shared_ptr<QVNoteLinkDesktop> m_desktop;
};

#pragma once

#include "KWAlertViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QAbstractButton;
class QMessageBox;
class QWidget;

// The application's alert: a title (the main text), a message (the informative text), buttons,
// and two ways of being shown: show() reports the clicked button to the delegate, showModal()
// blocks and returns it.
//
// Buttons are addressed by fixed indexes, not by where they sit on screen: the n-th button added
// (from 0) has the index 1000 + n. initWithTitle adds the other buttons in the order given and
// then the cancel button, so the first other button is 1000 and the cancel button 1000 + the
// number of other buttons. The first button added is the default button.
//
// Presenting goes through two protected hooks, runModal() and present(), so that a subclass (a
// test presenter) can answer alerts without a window. Main thread only.
class KWAlertView : public QObject
{
    Q_OBJECT
public:
    // The index of the first button added.
    static constexpr qint64 firstButtonIndex = 1000;

    // An empty alert to fill with setTitle, setMessage and addButtonWithTitle. Both indexes are
    // 0 here, as nothing tells which button is which.
    KWAlertView();
    // The alert with its buttons: see initWithTitle.
    KWAlertView(const QString &title, const QString &message, KWAlertViewDelegate *delegate,
                const QString &cancelButtonTitle, const QStringList &otherButtonTitles);
    ~KWAlertView() override;

    // Sets both indexes to -1, the texts and the delegate, then adds the other buttons in order
    // up to the first null title in the list (a null first title adds none) and, when a cancel
    // title is given (not null), the cancel button last. firstOtherButtonIndex becomes 1000 when
    // an other button was added, cancelButtonIndex 1000 + the number of other buttons.
    void initWithTitle(const QString &title, const QString &message, KWAlertViewDelegate *delegate,
                       const QString &cancelButtonTitle, const QStringList &otherButtonTitles);

    // The same, keeping the delegate: see setDelegate(std::shared_ptr).
    KWAlertView(const QString &title, const QString &message, std::shared_ptr<KWAlertViewDelegate> delegate,
                const QString &cancelButtonTitle, const QStringList &otherButtonTitles);

    // Not owned: the caller keeps the delegate alive. A delegate that is also a QObject is
    // watched: once it is destroyed, the answer is dropped. Other delegates must outlive the alert.
    void setDelegate(KWAlertViewDelegate *delegate);
    // Kept by the alert: the delegate lives at least until the alert has passed on its answer and
    // is gone, so a delegate made only for this alert may be dropped by its maker right after
    // show(). Replaces any earlier delegate.
    void setDelegate(std::shared_ptr<KWAlertViewDelegate> delegate);
    KWAlertViewDelegate *delegate() const;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    // Adds a button after the others and answers its index.
    qint64 addButtonWithTitle(const QString &title);
    QStringList buttonTitles() const { return m_buttonTitles; }

    qint64 cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(qint64 index) { m_cancelButtonIndex = index; }
    qint64 firstOtherButtonIndex() const { return m_firstOtherButtonIndex; }
    void setFirstOtherButtonIndex(qint64 index) { m_firstOtherButtonIndex = index; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // Any data for the delegate to read back (QVAlertUtils stores a QVariantMap).
    QVariant userData() const { return m_userData; }
    void setUserData(const QVariant &data) { m_userData = data; }

    // Runs the alert modally and answers the index of the clicked button; -1 when it was closed
    // without one. The delegate is not told.
    qint64 showModal();
    // Presents the alert and returns at once. The alert then looks after itself: once the
    // answer has been passed on (or the alert was closed without one) it deletes itself later,
    // so an alert shown this way must have been made with new and must not be deleted by its
    // maker.
    void show();
    // The end of a shown alert: tells the delegate (when there is one) the clicked index.
    void didEndSheet(qint64 returnCode);
    // Takes a shown alert off the screen without an answer, as when what it asks is settled by
    // another road; the delegate is not told. Nothing for an alert not shown (or already ended).
    void dismiss();

    // The box on screen while the alert is shown with show(); null otherwise.
    QMessageBox *messageBox() const;

    // The window the alert speaks for: the box is shown centred on it and, shown with show(),
    // modal to it alone. None (or a window gone by then): centred on the screen, as an alert of
    // the whole program.
    void setParentWindow(QWidget *window);
    QWidget *parentWindow() const;

protected:
    // Shows the box modally and answers the clicked index (-1 for none).
    virtual qint64 runModal();
    // Shows the box without waiting; its end calls didEndSheet, or closeWithoutAnswer when no
    // button was clicked.
    virtual void present();
    // The end of a shown alert that got no answer.
    void closeWithoutAnswer();

private:
    QMessageBox *createMessageBox(QList<QAbstractButton *> &buttons) const;
    void releaseIfShown();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    KWAlertViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;   // the delegate as a QObject, when it is one
    bool m_delegateIsObject = false;
    std::shared_ptr<KWAlertViewDelegate> m_keptDelegate;   // set by the keeping setter
    qint64 m_cancelButtonIndex = 0;
    qint64 m_firstOtherButtonIndex = 0;
    qint64 m_tag = 0;
    QVariant m_userData;
    bool m_shown = false;
    QPointer<QMessageBox> m_box;
    QPointer<QWidget> m_parentWindow;
};

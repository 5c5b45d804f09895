#pragma once

#include "KWViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

class KeyShortCutTextField;
class QLabel;

// The Shortcuts pane of the preferences: three hot-key recorders (show the main window, quick add,
// a task from the clipboard) and the fixed keys of the boxes, the tasks and the window, in three
// groups under two dividers. Made, the pane configures the recorders and saves and registers the
// three hot keys. A click in a recorder suspends every global hot key (so the combination reaches
// the recorder) and watches the pane's window: once the window loses activation or closes (Escape
// closes it), every recorder is reloaded from the stored hot keys and registered again, which also
// abandons a recording. Main thread only.
class QVShortcutsPreferencesViewController : public KWViewController
{
    Q_OBJECT
public:
    QVShortcutsPreferencesViewController();
    ~QVShortcutsPreferencesViewController() override;

    static constexpr int viewWidth = 480;
    static constexpr int dividerWidth = 429;

    // The recorders, in type order (MainWindow, QuickAdd, AutoFill): the view's direct children
    // of that class.
    QList<KeyShortCutTextField *> recorderFields() const;
    // The seventeen captions, in their fixed order, and the two dividers.
    const QList<QLabel *> &captions() const { return m_captions; }
    const QList<QLabel *> &dividers() const { return m_dividers; }
    // The fixed key texts beside the boxes' and the tasks' captions, in caption order.
    static const QStringList &fixedKeyTexts();

    // Suspends every global hot key; with `watchWindow`, the pane's window losing activation or
    // closing brings them back (replacing an earlier watch).
    void unregistHotKey(KeyShortCutTextField *field, bool watchWindow);
    // Reloads every recorder but `sender` from the stored hot keys and registers it again.
    void registHotKey(KeyShortCutTextField *sender = nullptr);
    void clearHotKey(KeyShortCutTextField *field);
    void revertHotKey(KeyShortCutTextField *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();

    QList<QLabel *> m_captions;
    QList<QLabel *> m_keyTexts;
    QList<QLabel *> m_dividers;
    QPointer<QWidget> m_watchedWindow;
};

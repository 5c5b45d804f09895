#pragma once

#include "Contact.h"
#include "KWDelegatePointer.h"
#include "KWScrollView.h"
#include "QVDate.h"
#include "QVItemEditDelegate.h"
#include "QVSendToView.h"
#include "QVTaskCardParts.h"
#include "Task.h"

#include <QList>
#include <QPointer>
#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <memory>

class KWCellButton;
class KWImageButton;
class KWView;
class QVTaskView;

// Hears the card's buttons and picks, and the edits made inside it (QVItemEditDelegate). Every
// operation is optional.
class QVTaskViewDelegate : public QVItemEditDelegate
{
public:
    virtual void taskViewDidClickTomorrowButton(QVTaskView *view, QAbstractButton *button) { Q_UNUSED(view); Q_UNUSED(button); }
    virtual void taskViewDidClickEditButton(QVTaskView *view, QAbstractButton *button) { Q_UNUSED(view); Q_UNUSED(button); }
    virtual void taskViewDidClickConvertButton(QVTaskView *view, QAbstractButton *button) { Q_UNUSED(view); Q_UNUSED(button); }
    // The Send to button opened or closed the panel, or the comment view opened and turned it off.
    virtual void taskViewDidClickSendToButton(QVTaskView *view, QAbstractButton *button) { Q_UNUSED(view); Q_UNUSED(button); }
    // A contact was picked in the panel, or unpicked (null).
    virtual void taskViewDidSelectContact(QVTaskView *view, const ContactPtr &contact) { Q_UNUSED(view); Q_UNUSED(contact); }
    // The panel's search changed which contacts show.
    virtual void taskViewSendToSearchResultChanged(QVTaskView *view) { Q_UNUSED(view); }
};

// One task as a scrollable card: a wrapping row of attribute chips, the detail view, a bar of
// action buttons (Add a comment at the left; Tomorrow, Convert, Send to and Edit at the right),
// and below the bar either the comment view or the send-to panel. The card changes no data: its
// buttons tell the delegate, which acts; the host reads the picked contact and the auto-complete
// choice when it sends the task. Laid out by hand in a y-down document, each part stacked under
// the one before it whenever a part changes its size or visibility.
class QVTaskView : public KWScrollView,
                   private QVTaskDetailPartDelegate,
                   private QVTaskCommentPartDelegate,
                   private QVSendToViewDelegate,
                   public QVItemEditDelegate
{
    Q_OBJECT
public:
    using Clock = std::function<QVDate()>;

    // The buttons' tags.
    enum ButtonTag { ConvertTag = 1, SendToTag = 2, EditTag = 3, AddCommentTag = 4, TomorrowTag = 5 };
    static constexpr int TagChipTag = 8633;

    // One chip for the flow: its width and whether it is a tag (which sits 1 lower).
    struct ChipSize
    {
        int width = 0;
        bool tag = false;
    };
    struct ChipFlow
    {
        QList<QPoint> places;
        int height = 0;
    };
    // Where chips of these widths go in a panel `panelWidth` wide, and the panel's height.
    static ChipFlow flowChips(const QList<ChipSize> &chips, int panelWidth);
    // The Tomorrow button's image for a day of the month.
    static QPixmap tomorrowImage(int dayOfMonth, bool selected);

    explicit QVTaskView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~QVTaskView() override;

    // Before the first task.
    void setParentObj(const QVObjectPtr &parent) { m_parentObj = parent; }
    QVObjectPtr parentObj() const { return m_parentObj; }
    // Not owned; held weakly when it is a QObject (forgotten once destroyed).
    void setViewDelegate(QVTaskViewDelegate *delegate) { m_viewDelegate.set(delegate); }
    void setOnPrcessingMode(bool on) { m_onPrcessingMode = on; }
    bool onPrcessingMode() const { return m_onPrcessingMode; }
    // The clock of the Tomorrow button's day (now by default).
    void setClock(Clock clock);

    // The first call builds the card; later ones show another task, or the same one refreshed.
    void resetTask(const TaskPtr &task);
    void resizeViewWithSize(const QSize &size);

    TaskPtr task() const { return m_task; }
    ContactPtr selectedContact() const { return m_selectedContact; }
    bool autoCompleteSentTask() const { return m_autoCompleteSentTask; }
    bool isSendToHidden() const;
    int contentHeight() const { return m_contentHeight; }

    // The parts, for the host and tests (null before the first task).
    KWView *documentView() const { return m_documentView; }
    KWView *attributePanel() const { return m_attributePanel; }
    const QList<QWidget *> &attributeViews() const { return m_attributeViews; }
    QVTaskDetailPart *detailView() const { return m_detailView; }
    QWidget *buttonBar() const { return m_buttonBar; }
    QAbstractButton *button(ButtonTag tag) const;
    QVTaskCommentPart *commentView() const { return m_commentView; }
    QVSendToView *sendToView() const { return m_sendToView; }
    QWidget *reminderView() const { return m_reminderView; }
    // The day of the month the Tomorrow button shows.
    int tomorrowDay() const { return m_tomorrowDay; }
    const QTimer &midnightTimer() const { return m_midnightTimer; }

    // The date may have changed: the Tomorrow button shows tomorrow's day again. Run by a timer
    // at every local midnight.
    void dateChanged();

    // Edits made inside the card, passed on to the delegate with the card as sender.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollerVisibilityChanged() override;

private:
    enum class Part { Chips, Detail, Bar, Comment, SendTo };

    void taskDetailViewDidChangeHeight(QVTaskDetailPart *view, int oldHeight, int newHeight) override;
    void commentViewDidChangeHeight(QVTaskCommentPart *view, int oldHeight, int newHeight) override;
    void sendToViewChangeHeight(QVSendToView *view, int oldHeight, int newHeight) override;
    void sendToViewDidSelectContact(QVSendToView *view, const ContactPtr &contact) override;
    void sendToViewDidSetAutoComplete(QVSendToView *view, bool autoComplete) override;
    void sendToViewSearchResultChanged(QVSendToView *view) override;

    void loadSubviews();
    void loadAttributeViews();
    void reloadAttributeViews();
    void arrangeAttributeViews();
    QWidget *viewForPriority();
    QWidget *viewForTime();
    QWidget *viewForRepeater();
    QWidget *viewForReminders();
    QWidget *textChip(const QString &text, bool capped);
    QWidget *imageTextChip(const QString &image, const QString &text, int gap, int imageTop = -1);
    void loadButtonBar();
    KWImageButton *makeBarButton(ButtonTag tag, const QString &titleKey, const QString &imageBase);
    void refreshButtonsStatus();
    void loadComments(bool showIfAny, bool keepOpen);
    QList<ContactPtr> validContacts() const;
    void updatedView(Part part);
    void showReminders();
    void sendToClicked();
    void showCommentView(bool byButton);
    void scrollToShowPanel();
    void refreshTomorrowImage();
    void armMidnightTimer();
    QVBoxType boxType() const;
    bool isBarHidden() const;
    // The width the parts are laid out in: the card's, less what the scroller covers.
    int cardWidth() const;
    void layOutToWidth();
    void layOutParts();
    QVTaskViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }

    KWView *m_documentView = nullptr;
    bool m_onPrcessingMode = false;
    bool m_autoCompleteSentTask = true;
    bool m_commentsOpen = false;   // the comments show below the bar, or will once the send-to panel closes
    int m_contentHeight = 0;
    int m_laidOutWidth = -1;
    bool m_layingOut = false;
    QVObjectPtr m_parentObj;
    KWDelegatePointer<QVTaskViewDelegate> m_viewDelegate;
    TaskPtr m_task;
    QVTaskDetailPart *m_detailView = nullptr;
    QWidget *m_buttonBar = nullptr;
    QList<KWImageButton *> m_buttonBarButtons;   // Edit, Send to, Convert, Tomorrow
    KWCellButton *m_addCommentButton = nullptr;
    QVTaskCommentPart *m_commentView = nullptr;
    QList<QWidget *> m_attributeViews;
    KWView *m_attributePanel = nullptr;
    QVSendToView *m_sendToView = nullptr;
    ContactPtr m_selectedContact;
    QWidget *m_reminderView = nullptr;
    std::unique_ptr<QVTaskRemindersList> m_remindersList;
    Clock m_clock;
    int m_tomorrowDay = 0;
    QTimer m_midnightTimer;
};

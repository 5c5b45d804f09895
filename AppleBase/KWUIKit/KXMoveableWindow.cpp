#include "KXMoveableWindow.h"

#include "KWColor.h"
#include "KWImage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

KXMoveableWindow::KXMoveableWindow(QWidget *parent, Qt::WindowFlags flags)
    : KWBackgroundWindow(parent, flags)
{
    // Not opaque (the background decides what shows) and always drawn as active; the shadow is
    // the compositor's, where there is one.
    setAttribute(Qt::WA_TranslucentBackground);
    keepActiveLook();
}

void KXMoveableWindow::enableStyle()
{
    setRoundedBackground(KWColorWhite(), 3);
}

void KXMoveableWindow::setBackgroundWithPatternImageName(const QString &imageName)
{
    // The kit's own drawn images first, then any other image of the application's images.
    const QPixmap image = KWImage::imageNamed(imageName, devicePixelRatioF());
    setBackgroundBrush(image.isNull() ? KWColor::colorWithPatternImageFile(imageName) : QBrush(image));
}

void KXMoveableWindow::setDelegate(KXMoveableWindowDelegate *delegate)
{
    m_delegate.set(delegate);
}

KXMoveableWindowDelegate *KXMoveableWindow::delegate() const
{
    return m_delegate.get();
}

void KXMoveableWindow::mousePressEvent(QMouseEvent *event)
{
    // A press that no child took: nothing keeps the focus, so an edit in progress ends.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
        focused->clearFocus();
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void KXMoveableWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    event->accept();
}

void KXMoveableWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset.reset();
    event->accept();
}

void KXMoveableWindow::keyPressEvent(QKeyEvent *event)
{
    if (KXMoveableWindowDelegate *d = delegate())
        d->KXWindowPostKeyDownEvent(this, event);
    KWBackgroundWindow::keyPressEvent(event);
}

void KXMoveableWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && !m_adjustingPalette)
        keepActiveLook();
    KWBackgroundWindow::changeEvent(event);
}

void KXMoveableWindow::keepActiveLook()
{
    // The inactive colours become the active ones, so the controls look the same whether or not
    // this window has the focus.
    QPalette look = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        look.setBrush(QPalette::Inactive, r, look.brush(QPalette::Active, r));
    }
    m_adjustingPalette = true;
    setPalette(look);
    m_adjustingPalette = false;
}

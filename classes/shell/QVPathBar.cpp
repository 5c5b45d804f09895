#include "QVPathBar.h"

#include "KWColor.h"
#include "KWNavigationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
// The items are the ways back to their pages: drawn as buttons (a light rounded face with a
// border, a back chevron before the title) so that they read as something to click, not as the
// title of the page on show.
const char *const itemStyle =
    "QToolButton { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #FFFFFF, stop: 1 #F1F2F4);"
    " border: 1px solid #8F969D; border-radius: 4px; color: #333333; padding: 1px 8px 1px 5px; }"
    "QToolButton:hover { background: #F4F6F8; }"
    "QToolButton:pressed { background: #DCE0E4; }";

QIcon backChevron()
{
    const qreal ratio = 2;
    QPixmap image(QSize(7, 12) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KWColor::colorFromRGB(0x555B61), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    chevron.moveTo(5.5, 1.5);
    chevron.lineTo(1.5, 6);
    chevron.lineTo(5.5, 10.5);
    painter.drawPath(chevron);
    return QIcon(image);
}
} // namespace

QVPathBar::QVPathBar(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setFixedHeight(24);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, KWColor::colorFromRGB(0xF2F4F6));
    setPalette(pal);
}

QString QVPathBar::titleAt(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).button->text() : QString();
}

KWViewController *QVPathBar::pageAt(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).page.data() : nullptr;
}

qsizetype QVPathBar::indexOfPage(const KWViewController *page) const
{
    if (!page)
        return -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).page.data() == page)
            return i;
    }
    return -1;
}

void QVPathBar::addItem(const QString &title, KWViewController *page)
{
    Item item;
    if (!m_items.isEmpty()) {
        auto *arrow = new QLabel(QStringLiteral("\u203A"), this);
        arrow->setStyleSheet(QStringLiteral("color: #888888;"));
        item.separator = arrow;
        m_layout->insertWidget(m_layout->count() - 1, arrow);
        arrow->show();
    }
    item.button = new QToolButton(this);
    item.button->setText(title);
    item.button->setIcon(backChevron());
    item.button->setIconSize(QSize(7, 12));
    item.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item.button->setStyleSheet(QLatin1String(itemStyle));
    item.button->setCursor(Qt::PointingHandCursor);
    item.page = page;
    m_layout->insertWidget(m_layout->count() - 1, item.button);
    item.button->show();
    QToolButton *button = item.button;
    connect(button, &QToolButton::clicked, this, [this, button] {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).button == button) {
                clickItem(i);
                return;
            }
        }
    });
    // The item names its page as the page names itself now (a context renamed on another
    // computer retitles its page under the task pane).
    if (QWidget *view = page ? page->view() : nullptr) {
        connect(view, &QWidget::windowTitleChanged, button, [button](const QString &retitled) {
            if (!retitled.isEmpty())
                button->setText(retitled);
        });
    }
    m_items.append(item);
}

void QVPathBar::removeItemsFrom(qsizetype index)
{
    if (index < 0)
        index = 0;
    while (m_items.size() > index) {
        Item item = m_items.takeLast();
        delete item.separator;
        // A click may be what removes the items: the button goes once its signal has returned.
        item.button->hide();
        item.button->deleteLater();
    }
}

void QVPathBar::clickItem(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    Q_EMIT componentClicked(m_items.at(index).page.data());
}

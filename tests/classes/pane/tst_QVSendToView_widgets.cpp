// The send-to panel: avatar rows at several widths, the name-only search, picking and the
// auto-complete row, the search bar's own clear button, the no-contact tip with its link per
// region, and the height reported after a search.

#include "ShellTestFixture.h"

#include "KWCellButton.h"
#include "QVContactAvatar.h"
#include "QVKeys.h"
#include "QVMacAttributesHelper.h"
#include "QVNoteLinkOpener.h"
#include "QVSearchBar.h"
#include "QVSendToView.h"
#include "QVServerRegion.h"
#include "QVServiceWebAddress.h"
#include "QVStyledLabel.h"
#include "QVUserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ContactPtr contact(const QString &name, const QString &email = QString())
{
    auto result = std::make_shared<Contact>();
    result->setName(name);
    result->setEmail(email.isEmpty() ? name.toLower() + QStringLiteral("@example.org") : email);
    return result;
}

// Numbered from Person0. No such name contains "nobody", which searchMatchingNothing relies on.
QList<ContactPtr> contacts(int count)
{
    QList<ContactPtr> result;
    for (int i = 0; i < count; ++i)
        result.append(contact(QStringLiteral("Person%1").arg(i)));
    return result;
}

// Each kind of message has its own list or counter, so a test can check one kind without the
// others. Unpicking is heard as a pick of a null contact.
struct RecordingDelegate : QVSendToViewDelegate
{
    QList<QPair<int, int>> heights;
    QList<ContactPtr> picks;
    int searches = 0;
    QList<bool> autoCompletes;

    void sendToViewChangeHeight(QVSendToView *, int oldHeight, int newHeight) override
    {
        heights.append({oldHeight, newHeight});
    }
    void sendToViewDidSelectContact(QVSendToView *, const ContactPtr &picked) override { picks.append(picked); }
    void sendToViewSearchResultChanged(QVSendToView *) override { ++searches; }
    void sendToViewDidSetAutoComplete(QVSendToView *, bool on) override { autoCompletes.append(on); }
};

struct RecordingDesktop : QVNoteLinkDesktop
{
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

// Gives the names in the order of avatars(), leaving out those a search has hidden. A contact
// without a name adds an empty string, which the expected lists have to include.
QStringList visibleNames(const QVSendToView &view)
{
    QStringList names;
    for (QVContactAvatar *avatar : view.avatars())
        if (!avatar->isHidden())
            names.append(avatar->userData()->name());
    return names;
}

// Replaces the search text through real key presses, so the bar reports it as it would for a user.
// The first key overwrites the selected text, and for an empty text Backspace removes it. Each key
// is a change of its own: "nobody" runs six searches. Backspace in a field already empty changes
// nothing and so starts no search.
void typeSearch(QVSendToView &view, const QString &text)
{
    view.searchBar()->inputTextField()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(view.searchBar()->inputTextField(), Qt::Key_Backspace);
    else
        QTest::keyClicks(view.searchBar()->inputTextField(), text);
}

} // namespace

class tst_QVSendToView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The region and the addresses in the user defaults are shared by all tests here. They are
    // removed after each one, so a row of tipLinkPerRegion leaves nothing behind for the next.
    void cleanup()
    {
        QVServerRegion::forget();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QVServiceWebAddress::KeyDomain);
        defaults.removeObjectForKey(QVServiceWebAddress::KeyAddressInternational);
        defaults.removeObjectForKey(QVServiceWebAddress::KeyAddressMainlandChina);
    }

    void avatarRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<int>("height");
        // Rows start 30 under the search bar (28 + 22); the next row 90 + 30 lower.
        QTest::newRow("500 wide: four a row") << 500 << 5
                                              << QList<QPoint>{{11, 80}, {118, 80}, {225, 80}, {332, 80}, {11, 200}}
                                              << 320;
        // The third place in a row would end at 225 + 96 = 321, past 300; at 200 wide the second
        // already ends too far out, at 214.
        QTest::newRow("300 wide: two a row") << 300 << 3 << QList<QPoint>{{11, 80}, {118, 80}, {11, 200}} << 320;
        QTest::newRow("200 wide: one a row") << 200 << 2 << QList<QPoint>{{11, 80}, {11, 200}} << 320;
        // One row: 80 + 90 + 30 = 200.
        QTest::newRow("one contact") << 500 << 1 << QList<QPoint>{{11, 80}} << 200;
    }
    void avatarRows()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        QVSendToView view(QRect(0, 0, width, 0));
        view.resetContact(contacts(count), true);
        QList<QPoint> shown;
        for (QVContactAvatar *avatar : view.avatars()) {
            QCOMPARE(avatar->size(), QSize(96, 90));
            shown.append(avatar->pos());
        }
        // Compares the order as well as the places: contacts fill a row from the left before the
        // next row starts.
        QCOMPARE(shown, places);
        QCOMPARE(view.height(), height);
        QVERIFY(view.hasContactInView());
        // The bar keeps to the right edge: at 500 wide it runs from 308 to 488 and leaves 12 free.
        QCOMPARE(view.searchBar()->geometry(), QRect(width - 192, 28, 180, 22));
    }

    void noContactsShowTheTipOnly()
    {
        QVSendToView view(QRect(0, 0, 500, 0));
        RecordingDelegate delegate;
        // Set before resetContact(), so the first change of height, from 0 to 140, is heard too.
        view.setViewDelegate(&delegate);
        view.resetContact({}, true);
        QCOMPARE(view.height(), 140);
        QCOMPARE(delegate.heights, (QList<QPair<int, int>>{{0, 140}}));
        QVERIFY(!view.hasContactInView());
        // With no contacts there is no search bar or check box at all. After a search without
        // matches the bar exists and stays, as the user needs it to change the text.
        QVERIFY(view.searchBar() == nullptr);
        QVERIFY(view.checkBox() == nullptr);
        QVERIFY(view.avatars().isEmpty());
        QCOMPARE(view.noContactTip()->y(), 20);
        QVERIFY(!view.noContactTipLink().isEmpty());
    }

    void searchMatchesNamesOnlyIgnoringCase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("shown");
        // Matches "Al" in Alice and "al" in Sally. The contact without a name is in each expected
        // list: a search does not hide it.
        QTest::newRow("upper key, lower name") << "AL" << QStringList{"Alice", "Sally", ""};
        // "zed" begins the addresses of bob and of the nameless contact. Bob is hidden all the
        // same, and the nameless one stays only because it has no name.
        QTest::newRow("e-mail does not match") << "zed" << QStringList{""};
        QTest::newRow("middle of a name") << "ob" << QStringList{"bob", ""};
        QTest::newRow("cleared") << "" << QStringList{"Alice", "bob", "Sally", ""};
    }
    void searchMatchesNamesOnlyIgnoringCase()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, shown);
        QVSendToView view(QRect(0, 0, 500, 0));
        view.resetContact({contact("Alice"), contact("bob", "zed@example.org"), contact("Sally"),
                           contact(QString(), "zed2@example.org")},
                          true);
        view.show();
        // Puts something into the bar first. Otherwise the "cleared" row would press Backspace in
        // an empty field and no search would run.
        typeSearch(view, QStringLiteral("x"));
        typeSearch(view, key);
        QCOMPARE(view.searchKey(), key);
        QCOMPARE(visibleNames(view), shown);
    }

    void searchMatchingNothing()
    {
        QVSendToView view(QRect(0, 0, 500, 0));
        view.resetContact(contacts(2), true);
        view.show();
        typeSearch(view, QStringLiteral("nobody"));
        QCOMPARE(view.height(), 140);
        QVERIFY(!view.hasContactInView());
        QVERIFY(!view.noContactTip()->isHidden());
        QCOMPARE(view.noContactTipText(), QStringLiteral("No matching contacts."));
        QVERIFY(view.noContactTipLink().isEmpty());
        // The tip keeps its distance of 20, here counted from the bottom of the search bar: 28 +
        // 22 + 20 = 70.
        QCOMPARE(view.noContactTip()->y(), 70);
        QVERIFY(!view.searchBar()->isHidden());
    }

    // The rows a search leaves change the panel's height; the host hears it to lay itself out.
    void searchReportsTheNewHeight()
    {
        QVSendToView view(QRect(0, 0, 500, 0));
        RecordingDelegate delegate;
        view.resetContact({contact("Ann"), contact("Ben"), contact("Cid"), contact("Dan"), contact("Eve")}, true);
        // Set after resetContact(), unlike in noContactsShowTheTipOnly, so the change from 0 to
        // 320 is not in the list.
        view.setViewDelegate(&delegate);
        view.show();
        QCOMPARE(view.height(), 320);
        typeSearch(view, QStringLiteral("e"));
        QCOMPARE(visibleNames(view), (QStringList{"Ben", "Eve"}));
        QCOMPARE(view.height(), 200);
        QCOMPARE(delegate.heights, (QList<QPair<int, int>>{{320, 200}}));
        QCOMPARE(delegate.searches, 1);
        typeSearch(view, QStringLiteral("nobody"));
        // The first key, "n", still matches Ann, Ben and Dan in one row, so the height stays at
        // 200. From "no" on nothing matches and it drops to 140.
        QCOMPARE(delegate.heights.last(), (QPair<int, int>{200, 140}));
        typeSearch(view, QStringLiteral("e"));
        // Three reports for eight key presses: 320 to 200, 200 to 140, and 140 to 200. A search
        // that leaves the height as it was reports none.
        QCOMPARE(delegate.heights.size(), 3);
    }

    // A state table of clicks: pick, pick another, unpick, and a search hiding the pick.
    void pickAndUnpick()
    {
        QVSendToView view(QRect(0, 0, 500, 0));
        RecordingDelegate delegate;
        view.setViewDelegate(&delegate);
        // Kept in a list because picks are compared as pointers; another contact with the same
        // name would not be equal.
        const QList<ContactPtr> people{contact("Ann"), contact("Ben")};
        view.resetContact(people, true);
        view.show();
        QVERIFY(view.checkBox()->isHidden());
        // Reads the avatars anew at each call, as the list would otherwise show the states before
        // the click.
        const auto onStates = [&] {
            QList<bool> states;
            for (QVContactAvatar *avatar : view.avatars())
                states.append(avatar->isChecked());
            return states;
        };
        QTest::mouseClick(view.avatars()[0], Qt::LeftButton);
        QCOMPARE(delegate.picks.last(), people[0]);
        QCOMPARE(onStates(), (QList<bool>{true, false}));
        QVERIFY(!view.checkBox()->isHidden());
        QVERIFY(!view.autoCompleteLabel()->isHidden());
        // Picking another avatar unpicks the first in the same click, so there is at most one
        // pick.
        QTest::mouseClick(view.avatars()[1], Qt::LeftButton);
        QCOMPARE(delegate.picks.last(), people[1]);
        QCOMPARE(onStates(), (QList<bool>{false, true}));
        QTest::mouseClick(view.avatars()[1], Qt::LeftButton);
        // A click on the picked avatar takes the pick back, which the delegate hears as a null
        // contact.
        QCOMPARE(delegate.picks.last(), ContactPtr());
        QCOMPARE(onStates(), (QList<bool>{false, false}));
        QVERIFY(view.checkBox()->isHidden());
        // A search hiding the picked avatar hides the row; the pick stays.
        QTest::mouseClick(view.avatars()[0], Qt::LeftButton);
        typeSearch(view, QStringLiteral("ben"));
        QVERIFY(view.checkBox()->isHidden());
        QCOMPARE(view.selectedContact(), people[0]);
        typeSearch(view, QString());
        QVERIFY(!view.checkBox()->isHidden());
        // A reset with the same contacts clears the pick and the search, telling nobody.
        const qsizetype picks = delegate.picks.size();
        // Leaves a search in the bar, so the reset has both a pick and a text to clear.
        typeSearch(view, QStringLiteral("ann"));
        view.resetContact(people, false);
        QCOMPARE(view.selectedContact(), ContactPtr());
        QCOMPARE(view.searchKey(), QString());
        QCOMPARE(view.searchBar()->text(), QString());
        QCOMPARE(visibleNames(view), (QStringList{"Ann", "Ben"}));
        QCOMPARE(delegate.picks.size(), picks);
    }

    void autoCompleteRow()
    {
        QVSendToView view(QRect(0, 0, 500, 0));
        RecordingDelegate delegate;
        view.setViewDelegate(&delegate);
        view.resetContact({contact("Ann")}, true);
        view.show();
        // The row with the check box is hidden until a contact is picked, so the box could not be
        // clicked without this.
        QTest::mouseClick(view.avatars()[0], Qt::LeftButton);
        QCOMPARE(view.checkBox()->geometry(), QRect(26, 31, 16, 16));
        QCOMPARE(view.autoCompleteLabel()->pos(), QPoint(48, 30));
        // resetContact() was given true, so the box starts checked: the first click turns it off
        // and the second on again. It has to be on at the end for the reset with false below to
        // show a change.
        QTest::mouseClick(view.checkBox(), Qt::LeftButton);
        QTest::mouseClick(view.checkBox(), Qt::LeftButton);
        QCOMPARE(delegate.autoCompletes, (QList<bool>{false, true}));
        QVERIFY(view.autoComplete());
        view.resetContact({contact("Ann")}, false);
        QVERIFY(!view.autoComplete());
    }

    // The clear button follows what is typed; setting the text leaves it alone and tells nobody.
    void searchBarClearButton()
    {
        QVSearchBar bar(QRect(0, 0, 180, 22));
        // A local delegate that keeps each reported text, so a missing or doubled report shows up
        // in the list.
        struct Heard : QVSearchBarDelegate
        {
            QStringList texts;
            void searchBarDidChangeText(QVSearchBar *, const QString &text) override { texts.append(text); }
        } heard;
        bar.setViewDelegate(&heard);
        bar.show();
        QVERIFY(bar.clearButton()->isHidden());
        QTest::keyClicks(bar.inputTextField(), QStringLiteral("ab"));
        QVERIFY(!bar.clearButton()->isHidden());
        QCOMPARE(heard.texts, (QStringList{"a", "ab"}));
        bar.setSearchText(QString());
        QCOMPARE(bar.text(), QString());
        // The button is still there although the text is now empty, because the text was set by
        // code and not typed.
        QVERIFY(!bar.clearButton()->isHidden());
        QCOMPARE(heard.texts.size(), 2);
        QTest::keyClicks(bar.inputTextField(), QStringLiteral("c"));
        // Unlike setSearchText(), the clear button counts as the user's own change: the delegate
        // hears the empty text and the button goes away.
        QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
        QVERIFY(bar.clearButton()->isHidden());
        QCOMPARE(bar.text(), QString());
        QCOMPARE(heard.texts.last(), QString());
        // The button keeps 4 free on each side in the bar's height, 4 + 14 + 4 = 22, and at the
        // right edge, 162 + 14 + 4 = 180.
        QCOMPARE(bar.clearButton()->geometry(), QRect(162, 4, 14, 14));
        QCOMPARE(bar.inputTextField()->geometry(), QRect(22, 3, 180 - 17 - 22, 16));
    }

    // An empty setting leaves the region's own address in force; an empty expected address means
    // that the tip has no link.
    void tipLinkPerRegion_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("opened");
        QTest::newRow("international") << QVStrServerNameInternational << "" << "https://www.quorva.net";
        QTest::newRow("mainland China") << QVStrServerNameMainlandChina << "" << "https://www.quorva.cn";
        QTest::newRow("set address") << QVStrServerNameMainlandChina << "https://cn.example.org/welcome"
                                     << "https://cn.example.org/welcome";
        // An address with the file scheme is refused. The tip then has no link and does not fall
        // back to the region's own address.
        QTest::newRow("not a web address") << QVStrServerNameInternational << "file:///etc/passwd" << "";
    }
    void tipLinkPerRegion()
    {
        QFETCH(QString, region);
        QFETCH(QString, setting);
        QFETCH(QString, opened);
        // Region and stored address are set before the view is filled, since the tip and its link
        // are read straight after resetContact().
        QVServerRegion::setServerName(region);
        // The address is stored under the key of the row's own region; the other region's key
        // stays empty.
        if (!setting.isEmpty())
            QVUserDefaults::standardUserDefaults().setObject(
                setting, region == QVStrServerNameMainlandChina ? QVServiceWebAddress::KeyAddressMainlandChina
                                                                : QVServiceWebAddress::KeyAddressInternational);
        QVSendToView view(QRect(0, 0, 500, 0));
        auto desktop = std::make_shared<RecordingDesktop>();
        view.setDesktop(desktop);
        view.resetContact({}, true);
        view.show();
        // The wording names the same domain in every row; what changes with the region is the
        // address behind it.
        QVERIFY(view.noContactTipText().contains(QStringLiteral("quorva.net")));
        const QRect link = view.noContactTipLinkRect();
        // Without a link the rectangle is empty and gives no point to aim at, so the middle of the
        // tip is clicked, and the row ends here.
        if (opened.isEmpty()) {
            QVERIFY(link.isEmpty());
            QTest::mouseClick(view.noContactTip(), Qt::LeftButton, {}, view.noContactTip()->rect().center());
            QVERIFY(desktop->opened.isEmpty());
            return;
        }
        QVERIFY(!link.isEmpty());
        // A click beside the link opens nothing; on it, the region's address.
        QTest::mouseClick(view.noContactTip(), Qt::LeftButton, {}, QPoint(1, 5));
        QVERIFY(desktop->opened.isEmpty());
        // The link's rectangle is in the panel's coordinates while the click is given in the
        // tip's, so the tip's position is taken off.
        QTest::mouseClick(view.noContactTip(), Qt::LeftButton, {}, link.center() - view.noContactTip()->pos());
        QCOMPARE(desktop->opened, (QList<QUrl>{QUrl(opened)}));
    }

    // A stored domain other than the one the tip names leaves the tip without a link. The view is
    // not shown, as the link is settled by resetContact() already.
    void tipWithoutDomainHasNoLink()
    {
        QVUserDefaults::standardUserDefaults().setObject(QStringLiteral("elsewhere.example"), QVServiceWebAddress::KeyDomain);
        QVSendToView view(QRect(0, 0, 500, 0));
        view.resetContact({}, true);
        QVERIFY(view.noContactTipLink().isEmpty());
    }

    void cutNameEndsInFade()
    {
        QVContactAvatar avatar;
        avatar.setAttributedTitle(QStringLiteral("A very long name indeed, surely"),
                                  QVMacAttributesHelper::sendToNicknameOriAttribute());
        avatar.setAvatarTitle(QStringLiteral("A"), KWTextAttributes{});
        avatar.sizeToFit();
        QImage image(avatar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Drawn without the window background flag, so the white fill stays wherever the avatar
        // paints nothing. The pixel checks below compare against that white.
        avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Nothing of the title beyond x 6 + 84, and the avatar's ring drawn.
        for (int x = 91; x < 96; ++x)
            for (int y = 72; y < 90; ++y)
                QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // The point is at the top middle of the 96 wide avatar. Untouched white has a grey value
        // of 255, so less than 250 means that something was drawn there.
        QVERIFY(qGray(image.pixel(48, 3)) < 250);
    }

    void picture()
    {
        QWidget window;
        window.resize(520, 360);
        window.setStyleSheet(QStringLiteral("background: #F2F2F1"));
        // On the stack with the window as parent: declared after the window, it is destroyed first
        // and so is not deleted by it as well.
        QVSendToView view(QRect(10, 10, 500, 0), &window);
        view.setShowArrow(true, QPointF(420, 0));
        view.resetContact({contact("Ann Lee"), contact("Benjamin Alexander Fairweather"), contact("Cid"),
                           contact(QString(), "dora@example.org"), contact("Eve")},
                          true);
        window.show();
        QTest::mouseClick(view.avatars()[1], Qt::LeftButton);
        // "a" keeps Ann, Benjamin and the nameless contact and hides Cid and Eve. The picked
        // Benjamin stays in view, so the picture also has the auto-complete row.
        typeSearch(view, QStringLiteral("a"));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("sendto-panel")));
        QVSendToView empty(QRect(10, 10, 500, 0), &window);
        empty.setShowArrow(true, QPointF(60, 0));
        empty.resetContact({}, true);
        // Both panels stand at the same place in the window, so the first is hidden before the
        // second is shown. The second needs show() because its window is already on screen.
        view.hide();
        empty.show();
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("sendto-panel-empty")));
    }
};

QUORVA_TEST_MAIN(tst_QVSendToView)
#include "tst_QVSendToView_widgets.moc"

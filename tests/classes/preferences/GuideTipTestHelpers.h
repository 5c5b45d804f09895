#pragma once

// What the collection-trigger tests share: triggers stored as the rule service stores them, the
// texts the editor shows, and the kinds of the operations queued for triggers since.

#include "../AppleBase/Biz/RuleTestFixture.h"

#include "GuideTip.h"
#include "QVBizGuideTip.h"
#include "QVGuideCellView.h"
#include "QVGuideSettingView.h"

#include <QStringList>
#include <QTest>

#include <memory>

// Stores one trigger per text through the rule service, then clears the operations the saves
// queued, so a test sees only what it does itself.
inline void storeGuideTips(const QString &storePath, const QStringList &contents)
{
    for (const QString &content : contents) {
        auto tip = std::make_shared<GuideTip>();
        tip->setContent(content);
        QVERIFY(QVBizGuideTip::sharedInstance().saveGuideTip(tip));
    }
    RuleTest::clearOperations(storePath);
}

// The texts the editor's rows show, without the empty placeholders after the triggers.
inline QStringList shownGuideTexts(const QVGuideSettingView &editor)
{
    QStringList texts;
    for (int row = 0; row < editor.numberOfRows(); ++row)
        texts << editor.cellAtRow(row)->textField()->text();
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}

// The operation types queued for triggers, oldest first.
inline QStringList guideTipOperationTypes(const QString &storePath)
{
    return DatabaseTest::queryPlain(storePath, QStringLiteral("select zoptype from ZOperationLogs where zitemtype = 230 order by z_pk"));
}

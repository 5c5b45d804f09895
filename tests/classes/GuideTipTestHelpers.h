#pragma once

// What the collection-trigger tests share: triggers stored as the rule service stores them, and
// the kinds of the operations queued for triggers since.

#include "../AppleBase/Biz/RuleTestFixture.h"

#include "GuideTip.h"
#include "QVBizGuideTip.h"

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

// The operation types queued for triggers, oldest first.
inline QStringList guideTipOperationTypes(const QString &storePath)
{
    return DatabaseTest::queryPlain(storePath, QStringLiteral("select zoptype from ZOperationLogs where zitemtype = 230 order by z_pk"));
}

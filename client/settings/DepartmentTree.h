#pragma once
#include "common/setname/CodeTree.h"

namespace qxd {

// The department table JCGL_BMWH as a code tree: codes "BM" + 8 digits, top-level
// departments under the parent code "BM", names unique.
inline const CodeTreeTable& departmentTree()
{
    static const CodeTreeTable table { QStringLiteral("JCGL_BMWH"), QStringLiteral("BMCODE"),
        QStringLiteral("BMMC"), QStringLiteral("PARENTCODE"), QStringLiteral("BM"),
        QStringLiteral("部门名称有重复，请重新输入！") };
    return table;
}

} // namespace qxd

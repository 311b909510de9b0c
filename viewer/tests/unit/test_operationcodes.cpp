/*
 * Checks the fixed table that maps result codes and operation codes to Chinese texts. Selected
 * entries are compared one by one, and then the size and a loop over the operations catch stray or
 * damaged entries that the samples miss.
 */
#include "model/kvroperationcodetable.h"

#include <gtest/gtest.h>

using namespace KVR;

TEST(OperationCodeTable, HoldsTheThreeOutcomesAndTheAssignedCodesOnly)
{
    const KVROperationCodeTable table;

    const QHash<QString, QString>& results = table.GetResultWords();
    EXPECT_EQ(3, results.size());
    EXPECT_EQ(QStringLiteral("成功"), results.value("01"));
    EXPECT_EQ(QStringLiteral("失败"), results.value("02"));
    EXPECT_EQ(QStringLiteral("取消"), results.value("03"));

    const QHash<QString, QString>& operations = table.GetOperationNames();
    // The numbers 1 to 229 would allow 229 codes, so 218 entries leave 11 unassigned.
    EXPECT_EQ(218, operations.size());

    struct Case
    {
        const char* code;
        const char* name; // null: unassigned
    };
    // "0000" and "0230" lie just outside the range, and "1" shows that leading zeros belong to the
    // key.
    const Case cases[] = {
        {"0001", "开始"},       {"0010", "帮助"},       {"0040", "云端已完成列表"},
        {"0041", nullptr},      {"0042", nullptr},      {"0043", "云端我的分享"},
        {"0138", "地图全屏"},   {"0145", "侧栏"},       {"0172", "文件夹-属性/样式"},
        {"0208", "浏览地图"},   {"0211", "退出全屏"},   {"0222", "Nextmap(5米)下载"},
        {"0224", "桩号生成"},   {"0225", nullptr},      {"0229", "关键帧飞行-新建路径"},
        {"0000", nullptr},      {"0230", nullptr},      {"1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Unassigned codes are tested with contains, since value() gives an empty text for them
        // without saying why.
        if (c.name)
            EXPECT_EQ(QString::fromUtf8(c.name), operations.value(c.code));
        else
            EXPECT_FALSE(operations.contains(c.code));
    }

    // Every code is four digits between 0001 and 0229, and every name is a real text.
    for (auto it = operations.cbegin(); it != operations.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(4, it.key().size());
        bool ok = false;
        const int number = it.key().toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 229);
        EXPECT_FALSE(it.value().isEmpty());
        // This character appears when bytes are not valid UTF-8, so it reveals a name that was
        // decoded wrongly.
        EXPECT_FALSE(it.value().contains(QChar::ReplacementCharacter));
    }
}
